// The Impress backend against stand-in windows on the test's own X server:
// queries, the keys each action types and where they land, activation with
// and without a window manager, windows that vanish on the way, installation
// and version from stub `soffice` programs, and the runner of the
// presentation control on top.

#include "runtime/ImpressBackend.h"
#include "FakeWindowManager.h"
#include "StandInWindows.h"
#include "StubPrograms.h"
#include "runtime/PVAppleScriptHelper.h"
#include "runtime/PVPresentationControl.h"

#include <QFile>
#include <QVariantList>
#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool, Status...) would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

// The line the fixture's stub `soffice` prints, followed by an empty line; the version tests
// expect the backend to hand back exactly this line, whole.
const QString kVersionLine = QStringLiteral("LibreOffice 7.4.7.2 40(Build:2)");
// What windowBounds answers when it finds no show window; through the presentation control it
// becomes QRectF(-99, -99, 0, 0), since right -99 minus left -99 gives width 0.
const QVariantList kNoShowBounds{-99, -99, -99, -99};

using Typed = std::vector<std::pair<unsigned long, unsigned long>>;

/// The keys the stand-ins received since the last look: (window, keysym).
Typed typedInto(StandInWindows& windows)
{
    // Copies only the window and keysym of each key, so whole sequences compare with one
    // EXPECT_EQ.
    Typed typed;
    for (const StandInWindows::Key& key : windows.pressedKeys()) {
        typed.emplace_back(key.window, key.keysym);
    }
    return typed;
}

// Asks the X server which window holds the input focus now; the revert-to value is not used. The
// tests use it to see whether activation moved the focus, or left it alone.
unsigned long inputFocus(StandInWindows& windows)
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(windows.display(), &focus, &revertTo);
    return focus;
}

class ImpressBackendTest : public ::testing::Test
{
  protected:
    ImpressBackendTest()
    {
        // Every start of the stub appends "run" to the `runs` file, so a test can count how often
        // the backend ran it; the stub then prints the version line and an empty line.
        stubs.write("bin", "soffice",
                    QString("echo run >> '%1'; printf '%2\\n\\n'").arg(stubs.path("runs"), kVersionLine));
        ImpressBackend::Settings settings;
        // The stub folder is the whole search path and there are no program folders, so no
        // `soffice` installed on the machine can be found instead.
        settings.places = SofficeProgram::Places{stubs.path("bin"), {}};
        backend = std::make_shared<ImpressBackend>(keys, settings);
    }

    // Without a working input layer no key can be typed, so each test stops here and prints why.
    void SetUp() override { ASSERT_TRUE(keys->available()) << keys->unavailableReason(); }

    // On an error answer, the error text is reported and an empty QVariant is returned, so the
    // comparison that follows fails instead of reading an empty optional.
    QVariant answer(PVBackendAnswer result)
    {
        EXPECT_TRUE(result.value.has_value()) << result.error.toStdString();
        return result.value.value_or(QVariant());
    }

    StubPrograms stubs;
    std::shared_ptr<X11InputLayer> keys = std::make_shared<X11InputLayer>(PVSessionEnvironment{"x11", false});
    std::shared_ptr<ImpressBackend> backend;
    StandInWindows windows;
};

TEST_F(ImpressBackendTest, WithoutImpressWindowsNothingIsOpenOrPlayingAndNoKeyIsTyped)
{
    const unsigned long other = windows.window({"XTerm", "shell"});
    windows.focus(other);

    EXPECT_EQ(answer(backend->open()), false);
    EXPECT_EQ(answer(backend->playing()), false);
    EXPECT_EQ(answer(backend->frontmost()), false);
    EXPECT_EQ(answer(backend->windowBounds()), kNoShowBounds);
    // With no Impress window, each action still answers a value, yet types nothing and leaves the
    // focus on the other window.
    for (PVPresentationOperation action : {PVPresentationOperation::Play, PVPresentationOperation::Stop,
                                           PVPresentationOperation::Black}) {
        EXPECT_TRUE(backend->perform(action).value.has_value());
    }
    EXPECT_TRUE(typedInto(windows).empty());
    EXPECT_EQ(inputFocus(windows), other);
}

TEST_F(ImpressBackendTest, PenAndAutomaticPointerHaveNoKeyInImpress)
{
    // A document and a running show are present, so the missing values below come from the two
    // actions themselves and not from a missing Impress.
    windows.document();
    windows.placedShow(QRect(0, 0, 1920, 1080));
    EXPECT_FALSE(backend->pen().value.has_value());
    EXPECT_FALSE(backend->automaticPointer().value.has_value());
    EXPECT_TRUE(typedInto(windows).empty());

    // It says so: the two are not among its operations, and asked through
    // perform they answer why.
    EXPECT_EQ(backend->operations(), PVPresentationOperations::all()
                                         .without(PVPresentationOperation::Pen)
                                         .without(PVPresentationOperation::AutomaticPointer));
    EXPECT_EQ(backend->perform(PVPresentationOperation::Pen).error,
              QString("Impress has no key for the pen"));
    EXPECT_EQ(backend->perform(PVPresentationOperation::AutomaticPointer).error,
              QString("Impress has no key for the automatic pointer"));
    EXPECT_TRUE(typedInto(windows).empty());
}

TEST_F(ImpressBackendTest, PlayActivatesTheDocumentAndTypesF5)
{
    const unsigned long other = windows.window({"XTerm", "shell"});
    const unsigned long document = windows.document();
    windows.focus(other);

    EXPECT_EQ(answer(backend->open()), true);
    EXPECT_EQ(answer(backend->playing()), false);
    EXPECT_EQ(answer(backend->windowBounds()), kNoShowBounds);

    // Play first moves the focus to the document, then types F5 there; both effects are checked
    // below.
    EXPECT_TRUE(backend->play().value.has_value());
    EXPECT_EQ(inputFocus(windows), document);
    EXPECT_EQ(typedInto(windows), (Typed{{document, XK_F5}}));
}

TEST_F(ImpressBackendTest, ShowOfEitherToolkitPlaysBlanksAndStops)
{
    // Pairs a label with the StandInWindows member that builds a show window: a placed window, or
    // a full-screen one.
    struct Style
    {
        const char* what;
        unsigned long (StandInWindows::*make)(const QRect&);
    };
    for (const Style& style : {Style{"X11 toolkit", &StandInWindows::placedShow},
                               Style{"GTK toolkit", &StandInWindows::fullScreenShow}}) {
        SCOPED_TRACE(style.what);
        // Each pass builds its windows in a StandInWindows local to the loop body, so the first
        // pass's document and show are not the second pass's.
        StandInWindows program;
        const unsigned long document = program.document();
        const unsigned long show = (program.*style.make)(QRect(0, 0, 1920, 1080));
        program.focus(document);

        EXPECT_EQ(answer(backend->playing()), true);
        EXPECT_EQ(answer(backend->windowBounds()), (QVariantList{0, 0, 1920, 1080}));

        // A running show is not started over.
        EXPECT_TRUE(backend->play().value.has_value());
        EXPECT_TRUE(typedInto(program).empty());

        // Black activates the show window, not the document that had the focus, and types `b` into
        // it.
        EXPECT_TRUE(backend->black().value.has_value());
        EXPECT_EQ(inputFocus(program), show);
        EXPECT_EQ(typedInto(program), (Typed{{show, XK_b}}));

        // The stand-in stays after Escape, as a blanked show does: it gets
        // a second one.
        program.focus(document);
        // The focus is back on the document, yet both Escapes land on the show window.
        EXPECT_TRUE(backend->stop().value.has_value());
        EXPECT_EQ(typedInto(program), (Typed{{show, XK_Escape}, {show, XK_Escape}}));
    }
}

TEST_F(ImpressBackendTest, BoundsAreTheShowWindowsPlaceOnTheRoot)
{
    windows.document();
    windows.fullScreenShow(QRect(1920, 0, 1280, 800));
    // Bounds read as left, top, right, bottom: a show at x 1920 with width 1280 and height 800
    // gives {1920, 0, 1920 + 1280 = 3200, 0 + 800 = 800}.
    EXPECT_EQ(answer(backend->windowBounds()), (QVariantList{1920, 0, 3200, 800}));
}

TEST_F(ImpressBackendTest, AnotherProgramsFullScreenWindowIsNoShow)
{
    windows.document();
    StandInWindows player;
    // A full-screen window whose class is not Impress's must not count as a running show.
    player.window({"mpv", "film", QRect(0, 0, 1920, 1080), false, true});
    EXPECT_EQ(answer(backend->playing()), false);
    EXPECT_EQ(answer(backend->windowBounds()), kNoShowBounds);
}

TEST_F(ImpressBackendTest, FrontmostFollowsTheFocus)
{
    const unsigned long document = windows.document();
    StandInWindows others;
    const unsigned long other = others.window({"XTerm", "shell"});

    windows.focus(document);
    EXPECT_EQ(answer(backend->frontmost()), true);
    // Moving the focus to a window of another StandInWindows set makes Impress no longer
    // frontmost.
    others.focus(other);
    EXPECT_EQ(answer(backend->frontmost()), false);

    const unsigned long show = windows.placedShow(QRect(0, 0, 1920, 1080));
    windows.focus(show);
    EXPECT_EQ(answer(backend->frontmost()), true);

    // A dialog over the document is Impress's too.
    StandInWindows::Spec dialogSpec{"Soffice", "Slide Show Settings"};
    // Being transient for the document is what makes the dialog count as Impress's own window.
    dialogSpec.transientFor = document;
    const unsigned long dialog = windows.window(dialogSpec);
    windows.focus(dialog);
    EXPECT_EQ(answer(backend->frontmost()), true);
}

TEST_F(ImpressBackendTest, UnderAWindowManagerActivationIsRequestedAndFrontmostIsItsActiveWindow)
{
    FakeWindowManager manager;
    const unsigned long document = windows.document();
    StandInWindows others;
    const unsigned long other = others.window({"XTerm", "shell"});

    EXPECT_TRUE(backend->play().value.has_value());
    // Under the window manager, play asks it to activate the document, exactly once, before typing
    // F5.
    EXPECT_EQ(manager.requests(), std::vector<unsigned long>{document});
    EXPECT_EQ(typedInto(windows), (Typed{{document, XK_F5}}));
    EXPECT_EQ(answer(backend->frontmost()), true);

    // The window manager's active window decides, not the input focus.
    X11Desktop desktop;
    // The other window becomes the manager's active window, within one second.
    ASSERT_TRUE(desktop.activate(other, 1s));
    EXPECT_EQ(answer(backend->frontmost()), false);
    // Setting the input focus alone leaves the active window unchanged, so the answer stays false.
    windows.focus(document);
    EXPECT_EQ(answer(backend->frontmost()), false);
}

TEST_F(ImpressBackendTest, BlackTypesItsKeyAtLeastATenthOfASecondAfterActivation)
{
    FakeWindowManager manager;
    windows.document();
    const unsigned long show = windows.fullScreenShow(QRect(0, 0, 1920, 1080));
    // Drops the keys recorded so far, so only the key that black types is counted below.
    windows.pressedKeys();

    EXPECT_TRUE(backend->black().value.has_value());
    const std::vector<StandInWindows::Key> keys = windows.pressedKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].window, show);
    EXPECT_EQ(keys[0].keysym, static_cast<unsigned long>(XK_b));
    ASSERT_EQ(windows.activeWindowChanges().size(), 1u);
    // Both times come from the X server: with the active-window change at 5000 ms, a key at 5100
    // ms passes and one at 5080 ms fails.
    EXPECT_GE(keys[0].serverTimeMs - windows.activeWindowChanges()[0], 100u);
}

TEST_F(ImpressBackendTest, AWindowThatNeverTakesTheFocusGetsNoKey)
{
    FakeWindowManager manager;
    // The manager refuses every activation, so play waits at least kActivationLimit, gives up with
    // no value, and types nothing.
    manager.refuse();
    const unsigned long other = windows.window({"XTerm", "shell"});
    windows.focus(other);
    windows.document();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(backend->play().value.has_value());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, ImpressBackend::kActivationLimit);
    EXPECT_LT(took, std::chrono::milliseconds(PVPresentationBackend::kLongestWaitMs));
    EXPECT_TRUE(typedInto(windows).empty());
}

TEST_F(ImpressBackendTest, AStandInDestroyedBetweenLookupAndActivationAnswersNoResult)
{
    // Xlib's own handler ends the process on the first X error.
    const XErrorHandler previous = XSetErrorHandler(nullptr);
    const unsigned long document = windows.document();
    // The lookup half: the scene built from the top-level windows finds the one document.
    const ImpressWindows::Scene scene = ImpressWindows::sceneOf(X11Desktop().topLevels());
    ASSERT_EQ(scene.documents.size(), 1u);
    ASSERT_EQ(scene.documents[0].window, document);

    // Destroyed after the lookup, so the activation and the key below meet a window that is gone.
    windows.destroy(document);
    EXPECT_FALSE(backend->activateAndType(document, XK_F5).value.has_value());
    // No facts can be read of a window that is gone.
    EXPECT_FALSE(X11Desktop().factsOf(document).has_value());

    // Still alive, and still working.
    EXPECT_EQ(answer(backend->open()), false);
    const unsigned long next = windows.document();
    EXPECT_TRUE(backend->play().value.has_value());
    EXPECT_EQ(typedInto(windows), (Typed{{next, XK_F5}}));
    // Puts back the handler that was in place before the test.
    XSetErrorHandler(previous);
}

TEST_F(ImpressBackendTest, WithoutSofficeNotInstalledAndNothingRuns)
{
    // The stub would create this file if it ever ran, so its absence shows nothing was started.
    const QString marker = stubs.path("ran");
    // Not executable, so no program.
    stubs.write("plain", "soffice", QString("touch '%1'; echo LibreOffice").arg(marker), false);
    ImpressBackend::Settings settings;
    // Two search-path entries joined by ':': a folder holding a `soffice` that is not executable,
    // and an empty folder.
    settings.places = SofficeProgram::Places{stubs.path("plain") + ":" + stubs.path("empty"), {}};
    ImpressBackend missing(keys, settings);

    EXPECT_EQ(answer(missing.installed()), false);
    EXPECT_FALSE(missing.version().value.has_value());
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(ImpressBackendTest, VersionIsAskedOnceAndKeptWhole)
{
    EXPECT_EQ(answer(backend->installed()), true);
    EXPECT_EQ(answer(backend->version()), kVersionLine);
    EXPECT_EQ(answer(backend->version()), kVersionLine);
    QFile runs(stubs.path("runs"));
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    // A single "run" line: installed and the two version calls together started the stub only
    // once.
    EXPECT_EQ(runs.readAll(), QByteArray("run\n"));
}

TEST_F(ImpressBackendTest, VersionOfAnOverrunningSofficeIsNoResultWithinItsLimit)
{
    // `exec` makes the stub itself the sleeping process, so it neither prints nor exits before the
    // limit.
    stubs.write("slow", "soffice", "exec sleep 30");
    ImpressBackend::Settings settings;
    settings.places = SofficeProgram::Places{stubs.path("slow"), {}};
    settings.versionLimit = 200ms;
    ImpressBackend slow(keys, settings);

    // Ended at its limit, not by the stub's own 30 s, with room for a
    // loaded machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(slow.version().value.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// The backend serving the second role, asked through the presentation
// control and the script runner.
class ImpressThroughTheRunner : public ImpressBackendTest
{
  protected:
    // Puts this backend into the second role and keeps the backend that held it; the destructor
    // puts that one back, so later tests see the same role as before.
    ImpressThroughTheRunner()
        : previous_(PVPresentationBackends::setBackend(PVPresentationRole::Second, backend))
    {
    }
    ~ImpressThroughTheRunner() override
    {
        PVPresentationBackends::setBackend(PVPresentationRole::Second, previous_);
    }

  private:
    std::shared_ptr<PVPresentationBackend> previous_;
};

TEST_F(ImpressThroughTheRunner, QueriesAnswerFromTheWindows)
{
    using H = PVAppleScriptHelper;
    namespace C = PVPresentationControl;
    using Role = PVPresentationRole;
    EXPECT_FALSE(C::isOpen(Role::Second));
    // With no Impress window, the bounds {-99, -99, -99, -99} become a rectangle at -99, -99 with
    // zero width and height.
    EXPECT_EQ(C::showWindow(Role::Second), QRectF(-99, -99, 0, 0));

    const unsigned long document = windows.document();
    EXPECT_TRUE(C::isOpen(Role::Second));
    EXPECT_FALSE(C::isPlaying(Role::Second));
    windows.focus(document);
    EXPECT_TRUE(C::isFrontmost(Role::Second));

    windows.placedShow(QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(C::isPlaying(Role::Second));
    // The show bounds {0, 0, 1920, 1080} come through as a rectangle at 0, 0 of width 1920 and
    // height 1080.
    EXPECT_EQ(C::showWindow(Role::Second), QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(C::version(Role::Second), kVersionLine);

    QString error;
    EXPECT_FALSE(H::runProcess(H::pptPointerModePaint(), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(typedInto(windows).empty());
}

} // namespace
