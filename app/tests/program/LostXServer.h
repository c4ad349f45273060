#pragma once

// An X server of a test's own, lost under a child process of the test: the
// child runs the test again from its start, finds the server's name, its
// process id and folders of its own in its environment, and lets the server
// go at the moment it chooses.

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>
#include <optional>
#include <string>

namespace lostXServer {

/// A program that has not ended this long after its display went never will.
inline constexpr int kEndMs = 15'000;

/// Set in the child: the X server it ends, which its application object is
/// connected to.
inline constexpr const char* kServerVariable = "PELVARO_TEST_LOST_SERVER";

/// Sets an environment variable for the life of the object.
class ScopedVariable
{
  public:
    ScopedVariable(const char* name, const QString& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> before_;
};

/// What Xlib's handler of a broken connection, and Qt's in front of it, say
/// when an Xlib call meets the dead connection.
inline constexpr const char* kXlibMetTheLoss = "XIO: |X connection to .* broken|connection broke: I/O error";

/// The line the program logs when its display `display` went.
std::string lostLine(const QString& display);

/// The environment of the program started on `display`, with its runtime
/// folder and its settings in folders of the test's own, and a version
/// check that fails at once instead of looking for a server.
QProcessEnvironment programEnvironment(const QString& display, const QTemporaryDir& runtime,
                                       const QTemporaryDir& home);

/// Whether `output` is that line alone, for any display.
bool isTheLostLineAlone(const std::string& output);

/// In the child: crashes the test's server and runs the program's loop
/// until its end; 3 when it runs on.
[[noreturn]] void crashTheServer();

/// In the child: crashes the test's server and returns once a connection of
/// the child's own has heard it go (its socket hangs up).
void crashTheServerAndHearIt();

/// In the child: what it writes on its standard output goes to its standard
/// error, where the test reads it.
void standardOutputToTheTest();

/// Runs `child` in a child process on an X server of the test's own, with
/// the settings (XDG_DATA_HOME) and the runtime folder (XDG_RUNTIME_DIR) in
/// `home`, and expects its exit status to meet `ends` and its standard
/// error to meet `output`.
void expectOnAServerOfItsOwn(void (*child)(), const QTemporaryDir& home, const std::function<bool(int)>& ends,
                             const ::testing::Matcher<const std::string&>& output);

/// The same, expecting the child to leave with status 1, by default without
/// an Xlib call on the dead connection.
void expectStatusOneOnAServerOfItsOwn(void (*child)(), const QTemporaryDir& home,
                                      const ::testing::Matcher<const std::string&>& output =
                                          ::testing::Not(::testing::ContainsRegex(kXlibMetTheLoss)));

} // namespace lostXServer
