#pragma once

// What the presentation control asks of a presentation program, one backend
// per role. Every operation answers synchronously, on the caller's thread,
// with a value or with no answer and an error text. A backend bounds its own
// waiting: no operation waits longer than kLongestWaitMs, and a helper
// process that overruns is killed and the operation answers no result.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>

/// The two presentation programs the presenter can drive, in the order they
/// are asked for an open show: the first role, asked first, and the second,
/// whose version the launch reads and whose show the highlighter draws on.
/// On Linux LibreOffice Impress serves the second role and nothing the first.
enum class PVPresentationRole
{
    First = 1,
    Second = 2,
};

enum class PVPresentationOperation
{
    Installed,
    Open,
    Playing,
    Frontmost,
    Version,
    Play,
    Stop,
    Black,
    Pen,
    AutomaticPointer,
    WindowBounds,
};

/// A set of operations: those a backend has.
class PVPresentationOperations
{
  public:
    constexpr PVPresentationOperations() = default;
    constexpr PVPresentationOperations(std::initializer_list<PVPresentationOperation> operations)
    {
        for (const PVPresentationOperation operation : operations) {
            bits_ |= bitOf(operation);
        }
    }

    /// Every operation there is.
    static constexpr PVPresentationOperations all()
    {
        using Op = PVPresentationOperation;
        return {Op::Installed, Op::Open,  Op::Playing, Op::Frontmost,        Op::Version,     Op::Play,
                Op::Stop,      Op::Black, Op::Pen,     Op::AutomaticPointer, Op::WindowBounds};
    }

    constexpr bool contains(PVPresentationOperation operation) const
    {
        return (bits_ & bitOf(operation)) != 0;
    }
    constexpr PVPresentationOperations without(PVPresentationOperation operation) const
    {
        PVPresentationOperations rest = *this;
        rest.bits_ &= ~bitOf(operation);
        return rest;
    }
    constexpr bool operator==(const PVPresentationOperations&) const = default;

  private:
    static constexpr std::uint32_t bitOf(PVPresentationOperation operation)
    {
        return std::uint32_t{1} << static_cast<unsigned>(operation);
    }

    std::uint32_t bits_ = 0;
};

/// A value (a boolean, a text, a list of four integers, or a null QVariant
/// for an action), or no answer with the reason.
struct PVBackendAnswer
{
    std::optional<QVariant> value;
    QString error;

    static PVBackendAnswer of(QVariant answer) { return PVBackendAnswer{std::move(answer), {}}; }
    static PVBackendAnswer done() { return PVBackendAnswer{QVariant(), {}}; }
    static PVBackendAnswer none(QString reason) { return PVBackendAnswer{std::nullopt, std::move(reason)}; }
};

class PVPresentationBackend
{
  public:
    static constexpr int kLongestWaitMs = 3000;

    virtual ~PVPresentationBackend() = default;

    /// The operations the program in this role has. Any other one is never
    /// asked of the program: perform answers it no result, with the reason
    /// `lacks` gives.
    virtual PVPresentationOperations operations() const = 0;
    bool supports(PVPresentationOperation operation) const { return operations().contains(operation); }

    /// Runs `operation` on this backend when it has it.
    PVBackendAnswer perform(PVPresentationOperation operation);

    // Queries: booleans, except the version (text) and the bounds of the
    // running show's window (left, top, right, bottom; all -99 while no
    // show runs). Playing covers a running, black, white or paused show.
    // A backend overrides those of its operations; the others answer no
    // result.
    virtual PVBackendAnswer installed() { return lacking(PVPresentationOperation::Installed); }
    virtual PVBackendAnswer open() { return lacking(PVPresentationOperation::Open); }
    virtual PVBackendAnswer playing() { return lacking(PVPresentationOperation::Playing); }
    virtual PVBackendAnswer frontmost() { return lacking(PVPresentationOperation::Frontmost); }
    virtual PVBackendAnswer version() { return lacking(PVPresentationOperation::Version); }
    virtual PVBackendAnswer windowBounds() { return lacking(PVPresentationOperation::WindowBounds); }

    // Actions: start the show of the front document; stop a running, black,
    // white or paused show (a paused one after activating the program and
    // waiting 0.5 s); blank a playing show (after activating and waiting
    // 0.1 s); switch the show's pointer to the pen or back to automatic.
    virtual PVBackendAnswer play() { return lacking(PVPresentationOperation::Play); }
    virtual PVBackendAnswer stop() { return lacking(PVPresentationOperation::Stop); }
    virtual PVBackendAnswer black() { return lacking(PVPresentationOperation::Black); }
    virtual PVBackendAnswer pen() { return lacking(PVPresentationOperation::Pen); }
    virtual PVBackendAnswer automaticPointer() { return lacking(PVPresentationOperation::AutomaticPointer); }

  protected:
    /// Why the program has no `operation`.
    virtual QString lacks(PVPresentationOperation operation) const;

  private:
    PVBackendAnswer lacking(PVPresentationOperation operation) const
    {
        return PVBackendAnswer::none(lacks(operation));
    }
};

/// A program that is not there: every boolean query answers NO, everything
/// else answers no result with `reason`.
class PVNotInstalledBackend final : public PVPresentationBackend
{
  public:
    explicit PVNotInstalledBackend(QString reason) : reason_(std::move(reason)) {}

    PVPresentationOperations operations() const override
    {
        using Op = PVPresentationOperation;
        return {Op::Installed, Op::Open, Op::Playing, Op::Frontmost};
    }

    PVBackendAnswer installed() override { return PVBackendAnswer::of(false); }
    PVBackendAnswer open() override { return PVBackendAnswer::of(false); }
    PVBackendAnswer playing() override { return PVBackendAnswer::of(false); }
    PVBackendAnswer frontmost() override { return PVBackendAnswer::of(false); }

  protected:
    QString lacks(PVPresentationOperation) const override { return reason_; }

  private:
    QString reason_;
};

/// The backend of each role. Main thread only.
namespace PVPresentationBackends {

/// The role's backend: the one set last, or a not-installed backend. The
/// caller's copy keeps it alive through a call that replaces it.
std::shared_ptr<PVPresentationBackend> backend(PVPresentationRole role);

/// Serves `role` with `backend` from now on (null: the not-installed
/// backend again); answers the one it replaces.
std::shared_ptr<PVPresentationBackend> setBackend(PVPresentationRole role,
                                                  std::shared_ptr<PVPresentationBackend> backend);

} // namespace PVPresentationBackends
