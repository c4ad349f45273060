/*
 * Answers the presentation runtime's questions and actions for Impress by reading the display's
 * windows afresh on each call. Each query builds a scene from the desktop's top levels through
 * ImpressWindows::sceneOf. When the desktop is not available, a query answers no result with the
 * display reason. The actions pick a target window from that scene and end in activateAndType.
 * That call needs the shared input layer, Impress taking the focus within kActivationLimit, and a
 * keymap key for the keysym. Only the version answer is kept between calls.
 */
#include "runtime/ImpressBackend.h"

#include <QVariantList>
#include <thread>

// Xlib last: its macros (None, Bool, Status...) would clash with Qt's names.
#include <X11/keysym.h>

namespace {

// What the show's window bounds read while no show runs.
constexpr int kNoShow = -99;
// Interval between window checks while stop waits out kStopWait, so a 500 ms wait makes about 25
// checks.
constexpr std::chrono::milliseconds kStopPoll{20};

// The one reason every query gives when scene() has nothing to read.
PVBackendAnswer noDisplay()
{
    return PVBackendAnswer::none(QStringLiteral("the X display cannot be opened"));
}

} // namespace

// An empty display name reaches X11Desktop as null, which the settings take to mean $DISPLAY.
ImpressBackend::ImpressBackend(std::shared_ptr<X11InputLayer> keys, Settings settings)
    : keys_(std::move(keys)), settings_(std::move(settings)),
      desktop_(settings_.displayName.empty() ? nullptr : settings_.displayName.c_str())
{
}

// Not cached: every query walks the current top levels, so windows opened or closed since the last
// call are seen.
std::optional<ImpressWindows::Scene> ImpressBackend::scene()
{
    if (!desktop_.available()) {
        return std::nullopt;
    }
    return ImpressWindows::sceneOf(desktop_.topLevels());
}

PVBackendAnswer ImpressBackend::installed()
{
    // Located on every call and never kept, so an installation made while running is noticed.
    return PVBackendAnswer::of(!SofficeProgram::locate(settings_.places).isEmpty());
}

PVBackendAnswer ImpressBackend::version()
{
    // The first answer is returned again, a failure from versionLine included.
    if (version_.has_value()) {
        return *version_;
    }
    const QString program = SofficeProgram::locate(settings_.places);
    if (program.isEmpty()) {
        // Not kept: LibreOffice may be installed later.
        return PVBackendAnswer::none(QStringLiteral("LibreOffice is not installed"));
    }
    // Runs soffice for at most versionLimit. Nothing back means no first line was read in time.
    const std::optional<QString> line = SofficeProgram::versionLine(program, settings_.versionLimit);
    version_ = line.has_value() ? PVBackendAnswer::of(*line)
                                : PVBackendAnswer::none(QStringLiteral("soffice --version gave no version"));
    return *version_;
}

PVBackendAnswer ImpressBackend::open()
{
    const std::optional<ImpressWindows::Scene> windows = scene();
    // True once at least one Impress document window exists, whether or not a show runs.
    return windows.has_value() ? PVBackendAnswer::of(!windows->documents.empty()) : noDisplay();
}

PVBackendAnswer ImpressBackend::playing()
{
    const std::optional<ImpressWindows::Scene> windows = scene();
    return windows.has_value() ? PVBackendAnswer::of(windows->show.has_value()) : noDisplay();
}

PVBackendAnswer ImpressBackend::frontmost()
{
    const std::optional<ImpressWindows::Scene> windows = scene();
    if (!windows.has_value()) {
        return noDisplay();
    }
    // The active top level may have closed since the scene was read. Then factsOf gives nothing
    // and the answer is false.
    const std::optional<X11WindowFacts> active = desktop_.factsOf(desktop_.activeTopLevel());
    return PVBackendAnswer::of(active.has_value() && windows->owns(*active));
}

PVBackendAnswer ImpressBackend::windowBounds()
{
    const std::optional<ImpressWindows::Scene> windows = scene();
    if (!windows.has_value()) {
        return noDisplay();
    }
    if (!windows->show.has_value()) {
        return PVBackendAnswer::of(QVariantList{kNoShow, kNoShow, kNoShow, kNoShow});
    }
    // Example: rootGeometry at (100, 50) of size 1920x1080 gives {100, 50, 2020, 1130}.
    // QRect::right() would give 2019, hence left plus width.
    const QRect bounds = windows->show->rootGeometry;
    // Right and bottom as the edges past the window, like the program's
    // scripts give them: right - left is the width.
    return PVBackendAnswer::of(
        QVariantList{bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()});
}

PVBackendAnswer ImpressBackend::activateAndType(unsigned long window, unsigned long keysym,
                                                std::chrono::milliseconds pause)
{
    // A null or unavailable layer fails before any window is activated.
    if (!keys_ || !keys_->available()) {
        return PVBackendAnswer::none(QStringLiteral("keys cannot be typed without an X11 input layer"));
    }
    // Waits up to kActivationLimit for the window to hold the focus. A window that is gone fails
    // here too.
    if (!desktop_.activate(window, kActivationLimit)) {
        return PVBackendAnswer::none(QStringLiteral("Impress did not take the focus"));
    }
    // A zero or negative pause types at once.
    if (pause.count() > 0) {
        std::this_thread::sleep_for(pause);
    }
    if (!keys_->typeKey(keysym)) {
        return PVBackendAnswer::none(QStringLiteral("no key of the keymap types it"));
    }
    return PVBackendAnswer::done();
}

PVBackendAnswer ImpressBackend::play()
{
    const std::optional<ImpressWindows::Scene> windows = scene();
    if (!windows.has_value()) {
        return noDisplay();
    }
    // A second F5 would start the running show over from its first slide.
    if (windows->show.has_value()) {
        return PVBackendAnswer::done();
    }
    // Without a document to play, the answer is done with no key typed.
    const std::optional<X11WindowFacts> document = windows->documentToPlay(desktop_.activeTopLevel());
    if (!document.has_value()) {
        return PVBackendAnswer::done();
    }
    return activateAndType(document->window, XK_F5);
}

PVBackendAnswer ImpressBackend::stop()
{
    const std::optional<ImpressWindows::Scene> windows = scene();
    if (!windows.has_value()) {
        return noDisplay();
    }
    if (!windows->show.has_value()) {
        return PVBackendAnswer::done();
    }
    // Kept so that the polling below asks after this same window, not a fresh scene.
    const unsigned long show = windows->show->window;
    PVBackendAnswer answer = activateAndType(show, XK_Escape);
    // A first Escape that failed is answered as is, with no wait or retry.
    if (!answer.value.has_value()) {
        return answer;
    }
    // A blanked or paused show takes the first key to come back: the show
    // window still standing after a moment gets a second Escape.
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kStopPoll);
        const std::optional<X11WindowFacts> facts = desktop_.factsOf(show);
        // Gone or unmapped means the show ended, and the first Escape's answer stands.
        if (!facts.has_value() || !facts->mapped) {
            return answer;
        }
    }
    // The second Escape's answer replaces the first.
    return activateAndType(show, XK_Escape);
}

PVBackendAnswer ImpressBackend::black()
{
    const std::optional<ImpressWindows::Scene> windows = scene();
    if (!windows.has_value()) {
        return noDisplay();
    }
    if (!windows->show.has_value()) {
        return PVBackendAnswer::done();
    }
    // kBlackDelay separates the activation from the "b" key.
    return activateAndType(windows->show->window, XK_b, kBlackDelay);
}

PVPresentationOperations ImpressBackend::operations() const
{
    // The two operations lacks explains are the only ones removed.
    return PVPresentationOperations::all()
        .without(PVPresentationOperation::Pen)
        .without(PVPresentationOperation::AutomaticPointer);
}

QString ImpressBackend::lacks(PVPresentationOperation operation) const
{
    if (operation == PVPresentationOperation::Pen) {
        return QStringLiteral("Impress has no key for the pen");
    }
    if (operation == PVPresentationOperation::AutomaticPointer) {
        return QStringLiteral("Impress has no key for the automatic pointer");
    }
    // Every other operation gets the base class's reason.
    return PVPresentationBackend::lacks(operation);
}
