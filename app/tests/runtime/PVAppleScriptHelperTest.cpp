/*
 * Checks the helper's script texts and the runner that takes them. kShapes pins each source's
 * length, framing and line spacing, and two tests pin a few exact texts. The runner tests show
 * that runProcess accepts only an exact source text, maps it to one presentation operation, and
 * runs that operation on the RecordingPresentationBackend that a ScopedPresentationBackend
 * installed for the first or the second role. Before each run a test sets the answer and any delay
 * per operation, and the recorded calls show which backend was reached.
 */
#include "runtime/PVAppleScriptHelper.h"
#include "runtime/PVPresentationBackend.h"
#include "support/RecordingPresentationBackend.h"

#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using H = PVAppleScriptHelper;
using Op = PVPresentationOperation;
using Role = PVPresentationRole;
using Calls = std::vector<Op>;

// Frame of a source: "\n" first and "\n    " last unless said otherwise;
// every line starts with four spaces and ends with a space, except the
// lines the scripts write otherwise.
struct SourceShape
{
    const char* name;
    const QString& (*source)();
    // Lines left once the empty piece before the leading newline and the four-space piece after
    // the last newline are dropped from the split.
    int lines;
    // QString::size() of the whole text, framing included: pptVersion's 108 is 45 (the newline and
    // its first line), 28, 14 and 16 for the next three lines with their newlines, and 5 for the
    // closing "\n    ".
    int length;
    const char* firstLine;
    const char* lastLine;
};

// keynoteVersion has no entry: its text is one bare line with none of the frame, pinned exactly
// below.
const SourceShape kShapes[] = {
    {"keynoteIsOpenOrNot", &H::keynoteIsOpenOrNot, 16, 518, "    set appID to \"com.apple.iWork.Keynote\" ",
     "    end if "},
    {"keynoteIsPlayingOrNot", &H::keynoteIsPlayingOrNot, 5, 156,
     "    if running of application \"Keynote\" is true then ", "    end if "},
    {"keynoteIsFrontmost", &H::keynoteIsFrontmost, 4, 176, "    tell application \"System Events\" ",
     "    end tell "},
    {"keynotePlay", &H::keynotePlay, 8, 246, "    if running of application \"Keynote\" is true then ",
     "    end if"},
    {"keynoteStop", &H::keynoteStop, 6, 240, "    -- IF KEYNOTE IS ACTIVE AND PLAYING THEN STOP IT ",
     "    end if "},
    {"keynoteBlack", &H::keynoteBlack, 10, 435,
     "    -- IF KEYNOTE IS ACTIVE AND PLAYING THEN SHOW BLANK SLIDE IT, JUST PRESS KEYBOARD `b' ",
     "    end if "},
    {"pptIsInstalledOrNot", &H::pptIsInstalledOrNot, 9, 266, "    set appID to \"com.microsoft.Powerpoint\" ",
     "    return doesExist "},
    {"pptVersion", &H::pptVersion, 4, 108, "    tell application \"Microsoft PowerPoint\" ",
     "    return ver "},
    {"pptIsOpenOrNot", &H::pptIsOpenOrNot, 6, 246, "    -- check if the application is running ",
     "    end if "},
    {"pptIsPlayingOrNot", &H::pptIsPlayingOrNot, 9, 523,
     "    if running of application \"Microsoft PowerPoint\" is true then ", "    end if "},
    {"pptIsFrontmost", &H::pptIsFrontmost, 4, 193, "    tell application \"System Events\" ",
     "    end tell "},
    {"pptPlay", &H::pptPlay, 8, 335, "    if running of application \"Microsoft PowerPoint\" is true then ",
     "    end if "},
    {"pptStop", &H::pptStop, 18, 961, "    -- IF POWER POINT IS ACTIVE AND PLAYING THEN STOP IT ",
     "    end if "},
    {"pptBlack", &H::pptBlack, 16, 763,
     "    if running of application \"Microsoft PowerPoint\" is true then ", "    end if "},
    {"pptPointerModeAuto", &H::pptPointerModeAuto, 6, 270,
     "    -- IF POWER POINT IS ACTIVE AND PLAYING THEN SHOW/HIDE A BLANK SLIDE IT, JUST PRESS KEYBOARD `u' ",
     "    end tell "},
    {"pptPointerModePaint", &H::pptPointerModePaint, 5, 168, "    tell application \"System Events\" ",
     "    end tell "},
    {"pptWindowBounds", &H::pptWindowBounds, 22, 942, "set windowBounds to {0, 0, 0, 0} ",
     "    return windowBounds "},
};

TEST(ScriptSources, EachHasItsLinesFrameAndLength)
{
    for (const SourceShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const QString source = shape.source();
        const QString name = shape.name;
        EXPECT_EQ(source.size(), shape.length);
        // Expected true for every source but pptWindowBounds, and the next check for every one but
        // keynotePlay.
        EXPECT_EQ(source.startsWith('\n'), name != "pptWindowBounds");
        EXPECT_EQ(source.endsWith("\n    "), name != "keynotePlay");

        // Splitting a framed text gives an empty first piece and a last piece of four spaces; both
        // go, so pptVersion's six pieces leave its four lines.
        QStringList lines = source.split('\n');
        if (source.startsWith('\n')) {
            lines.removeFirst();
        }
        if (source.endsWith("\n    ")) {
            lines.removeLast();
        }
        // An ASSERT returns from the whole test, so a wrong count here stops the remaining shapes
        // as well, before first() and last() read the list.
        ASSERT_EQ(lines.size(), shape.lines);
        EXPECT_EQ(lines.first(), QString(shape.firstLine));
        EXPECT_EQ(lines.last(), QString(shape.lastLine));
        for (int i = 0; i < lines.size(); ++i) {
            // Indices are 0-based: 1 is keynoteIsPlayingOrNot's second line and 7 is keynotePlay's
            // eighth and last, the two lines with no trailing space.
            const bool bare =
                (name == "keynoteIsPlayingOrNot" && i == 1) || (name == "keynotePlay" && i == 7);
            EXPECT_EQ(lines[i].endsWith(' '), !bare) << "line " << i + 1;
            const bool unindented = name == "pptWindowBounds" && i == 0;
            EXPECT_EQ(lines[i].startsWith("    "), !unindented) << "line " << i + 1;
        }
    }
}

TEST(ScriptSources, ExactTextsOfTheVersionScriptsAndTheUnspacedLine)
{
    // The frame in full: a leading newline, a space before every newline, eight spaces inside the
    // tell block and four elsewhere, and four spaces closing it.
    EXPECT_EQ(H::pptVersion(),
              QString("\n    tell application \"Microsoft PowerPoint\" \n        set ver to version \n    "
                      "end tell \n    return ver \n    "));
    EXPECT_EQ(H::keynoteVersion(), QString("return version of application \"Keynote\""));
    EXPECT_TRUE(H::pptWindowBounds().startsWith("set windowBounds"));
    EXPECT_TRUE(H::keynotePlay().endsWith("    end tell \n    end if"));
    // Index 2, not 1, because this split still keeps the empty piece before the first newline.
    EXPECT_EQ(H::keynoteIsPlayingOrNot().split('\n')[2],
              QString("        tell application \"Keynote\" to return playing"));
}

// Ties a source to the role whose backend must receive the call and to the single operation it
// must record.
struct Route
{
    const QString& (*source)();
    Role role;
    Op operation;
};

TEST(ScriptRunner, EachSourceRunsItsOperationOnItsRolesBackend)
{
    // Eighteen routes: kShapes' seventeen sources plus keynoteVersion.
    const Route routes[] = {
        {&H::keynoteIsOpenOrNot, Role::First, Op::Open},
        {&H::keynoteIsPlayingOrNot, Role::First, Op::Playing},
        {&H::keynoteIsFrontmost, Role::First, Op::Frontmost},
        {&H::keynotePlay, Role::First, Op::Play},
        {&H::keynoteStop, Role::First, Op::Stop},
        {&H::keynoteBlack, Role::First, Op::Black},
        {&H::keynoteVersion, Role::First, Op::Version},
        {&H::pptIsInstalledOrNot, Role::Second, Op::Installed},
        {&H::pptVersion, Role::Second, Op::Version},
        {&H::pptIsOpenOrNot, Role::Second, Op::Open},
        {&H::pptIsPlayingOrNot, Role::Second, Op::Playing},
        {&H::pptIsFrontmost, Role::Second, Op::Frontmost},
        {&H::pptPlay, Role::Second, Op::Play},
        {&H::pptStop, Role::Second, Op::Stop},
        {&H::pptBlack, Role::Second, Op::Black},
        {&H::pptPointerModeAuto, Role::Second, Op::AutomaticPointer},
        {&H::pptPointerModePaint, Role::Second, Op::Pen},
        {&H::pptWindowBounds, Role::Second, Op::WindowBounds},
    };
    for (const Route& route : routes) {
        // Both roles get a fresh recording backend for each route, so calls start empty and a
        // misrouted call shows up on the other one.
        ScopedPresentationBackend first(Role::First);
        ScopedPresentationBackend second(Role::Second);
        RecordingPresentationBackend& target = route.role == Role::First ? *first : *second;
        RecordingPresentationBackend& other = route.role == Role::First ? *second : *first;
        // Only the target has an answer, so the "answer" returned can only have come from it.
        target.setAnswer(route.operation, PVBackendAnswer::of(QStringLiteral("answer")));

        const std::optional<PVScriptResult> result = H::runProcess(route.source(), nullptr);
        SCOPED_TRACE(route.source().toStdString());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->stringValue(), QString("answer"));
        EXPECT_EQ(target.calls(), Calls{route.operation});
        EXPECT_TRUE(other.calls().empty());
    }
}

TEST(ScriptRunner, ASourceOneCharacterOffIsUnsupported)
{
    ScopedPresentationBackend first(Role::First);
    ScopedPresentationBackend second(Role::Second);
    // An Installed answer is ready, so a variant wrongly taken for pptIsInstalledOrNot would reach
    // this backend; the checks at the end show that none did.
    second->setAnswer(Op::Installed, PVBackendAnswer::of(true));
    QString changed = H::pptIsInstalledOrNot();
    // Index 10 lies in the first line, after the newline and four spaces: it replaces the 'p' of
    // appID.
    changed[10] = QChar('A');
    const QString variants[] = {
        H::pptIsInstalledOrNot() + " ",
        H::pptIsInstalledOrNot().chopped(1),
        H::pptIsInstalledOrNot().mid(1),
        changed,
        QString(),
        QStringLiteral("return true"),
    };
    for (const QString& source : variants) {
        // Preset so that the check below shows runProcess wrote its reason over it.
        QString error = QStringLiteral("untouched");
        EXPECT_FALSE(H::runProcess(source, &error).has_value());
        EXPECT_EQ(error, QString("unsupported script"));
    }
    EXPECT_TRUE(first->calls().empty());
    EXPECT_TRUE(second->calls().empty());
}

TEST(ScriptRunner, AFailureStoresTheReasonOnlyThroughAPointerAndOnlyWhenThereIsOne)
{
    ScopedPresentationBackend second(Role::Second);
    second->setAnswer(Op::Play, PVBackendAnswer::none(QStringLiteral("the program refused")));
    // With a null pointer the failure is reported only by the empty optional.
    EXPECT_FALSE(H::runProcess(H::pptPlay(), nullptr).has_value());
    QString error;
    EXPECT_FALSE(H::runProcess(H::pptPlay(), &error).has_value());
    EXPECT_EQ(error, QString("the program refused"));

    // An answer with an empty reason still fails, but leaves the caller's string as it was.
    second->setAnswer(Op::Play, PVBackendAnswer::none(QString()));
    error = QStringLiteral("earlier");
    EXPECT_FALSE(H::runProcess(H::pptPlay(), &error).has_value());
    EXPECT_EQ(error, QString("earlier"));

    // Success without a value: the result is present, value() is invalid, and the error string is
    // not touched.
    second->setAnswer(Op::Play, PVBackendAnswer::done());
    const std::optional<PVScriptResult> done = H::runProcess(H::pptPlay(), &error);
    ASSERT_TRUE(done.has_value());
    EXPECT_FALSE(done->value().isValid());
    EXPECT_EQ(error, QString("earlier"));
}

TEST(ScriptRunner, ARunReturnsOnlyOnceTheProgramHasAnswered)
{
    ScopedPresentationBackend second(Role::Second);
    second->setAnswer(Op::Stop, PVBackendAnswer::done());
    second->setDelay(Op::Stop, std::chrono::milliseconds(150));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(H::runProcess(H::pptStop(), nullptr).has_value());
    // Elapsed time of at least the backend's delay shows that runProcess blocked until the answer
    // came.
    EXPECT_GE(timer.elapsed(), 150);
}

} // namespace
