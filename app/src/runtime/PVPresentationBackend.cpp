/*
 * Sends each presentation operation to a backend's own method, gives the default reason for any
 * operation a backend lacks, and keeps one backend per role in process-wide slots. perform checks
 * the backend's operation set first, so an override for an operation missing from that set is
 * never called and the answer carries the text from lacks instead. Each slot starts with a
 * not-installed backend. setBackend swaps a backend in and hands back the old one, and never
 * leaves a slot null.
 */
#include "runtime/PVPresentationBackend.h"

PVBackendAnswer PVPresentationBackend::perform(PVPresentationOperation operation)
{
    if (!supports(operation)) {
        // Checking the operation set first means the program is never asked for an operation the
        // backend does not list.
        return lacking(operation);
    }
    switch (operation) {
    case PVPresentationOperation::Installed:
        return installed();
    case PVPresentationOperation::Open:
        return open();
    case PVPresentationOperation::Playing:
        return playing();
    case PVPresentationOperation::Frontmost:
        return frontmost();
    case PVPresentationOperation::Version:
        return version();
    case PVPresentationOperation::Play:
        return play();
    case PVPresentationOperation::Stop:
        return stop();
    case PVPresentationOperation::Black:
        return black();
    case PVPresentationOperation::Pen:
        return pen();
    case PVPresentationOperation::AutomaticPointer:
        return automaticPointer();
    case PVPresentationOperation::WindowBounds:
        return windowBounds();
    }
    // Reached only for a value outside the enumerators, such as an integer cast to the enum, since
    // every listed case returns.
    return PVBackendAnswer::none(QStringLiteral("unknown operation"));
}

QString PVPresentationBackend::lacks(PVPresentationOperation operation) const
{
    switch (operation) {
    case PVPresentationOperation::Installed:
        return QStringLiteral("the program cannot tell whether it is installed");
    case PVPresentationOperation::Open:
        return QStringLiteral("the program cannot tell whether a document is open");
    case PVPresentationOperation::Playing:
        return QStringLiteral("the program cannot tell whether a show plays");
    case PVPresentationOperation::Frontmost:
        return QStringLiteral("the program cannot tell whether it is in front");
    case PVPresentationOperation::Version:
        return QStringLiteral("the program gives no version");
    case PVPresentationOperation::Play:
        return QStringLiteral("the program cannot start a show");
    case PVPresentationOperation::Stop:
        return QStringLiteral("the program cannot stop a show");
    case PVPresentationOperation::Black:
        return QStringLiteral("the program cannot blank a show");
    case PVPresentationOperation::Pen:
        return QStringLiteral("the program has no pen");
    case PVPresentationOperation::AutomaticPointer:
        return QStringLiteral("the program has no automatic pointer");
    case PVPresentationOperation::WindowBounds:
        return QStringLiteral("the program gives no bounds of its show");
    }
    // As in perform, this covers only values outside the enumerators.
    return QStringLiteral("unknown operation");
}

namespace PVPresentationBackends {

namespace {

std::shared_ptr<PVPresentationBackend> notInstalled(PVPresentationRole role)
{
    // No program serves the first role on Linux; the second is served by
    // whichever backend start-up sets.
    return std::make_shared<PVNotInstalledBackend>(
        role == PVPresentationRole::First ? QStringLiteral("No program serves the first presentation role")
                                          : QStringLiteral("No presentation program is available"));
}

std::shared_ptr<PVPresentationBackend>& slot(PVPresentationRole role)
{
    // Never destroyed: a backend holds an X connection, which a static
    // destructor run by a library's exit() would close on a display that
    // may be gone.
    static auto* const first =
        new std::shared_ptr<PVPresentationBackend>(notInstalled(PVPresentationRole::First));
    static auto* const second =
        new std::shared_ptr<PVPresentationBackend>(notInstalled(PVPresentationRole::Second));
    // Returns a reference so that setBackend can assign into the slot itself.
    return role == PVPresentationRole::First ? *first : *second;
}

} // namespace

std::shared_ptr<PVPresentationBackend> backend(PVPresentationRole role)
{
    // Returns a copy, so the caller shares ownership and keeps the backend alive even if the slot
    // is replaced during the call.
    return slot(role);
}

std::shared_ptr<PVPresentationBackend> setBackend(PVPresentationRole role,
                                                  std::shared_ptr<PVPresentationBackend> backend)
{
    // The old backend is copied out before the slot is overwritten, so it survives for the caller
    // even when the slot held the only reference.
    std::shared_ptr<PVPresentationBackend> previous = slot(role);
    // A null backend restores the not-installed one, so a slot is never null and callers use it
    // without checking.
    slot(role) = backend ? std::move(backend) : notInstalled(role);
    return previous;
}

} // namespace PVPresentationBackends
