// Queries of the presentation control over recording backends, one per
// role: what each asks of which role, in which order, and how the answers
// read.

#include "runtime/PVPresentationControl.h"
#include "support/RecordingPresentationBackend.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

namespace C = PVPresentationControl;
using Op = PVPresentationOperation;
using Role = PVPresentationRole;
using Calls = std::vector<Op>;

// Builds a list of integer variants, the form a bounds answer takes; showWindow reads an item of
// any other type as 0.
QVariantList integers(std::initializer_list<qlonglong> values)
{
    QVariantList list;
    for (qlonglong v : values) {
        list.append(v);
    }
    return list;
}

TEST(PresentationControl, SecondProgramNotInstalledIsAskedNothingElse)
{
    ScopedPresentationBackend second(Role::Second);
    // Installed says no while Open and Version say yes, so any question asked beyond Installed
    // would show in calls().
    second->setAnswer(Op::Installed, PVBackendAnswer::of(false));
    second->setAnswer(Op::Open, PVBackendAnswer::of(true));
    second->setAnswer(Op::Version, PVBackendAnswer::of(QStringLiteral("16.0")));
    EXPECT_FALSE(C::isOpen(Role::Second));
    EXPECT_EQ(C::version(Role::Second), std::nullopt);
    // Installed is asked again by each query rather than remembered, once for isOpen and once for
    // version.
    EXPECT_EQ(second->calls(), (Calls{Op::Installed, Op::Installed}));
}

TEST(PresentationControl, TwoStepQueriesAskTheSecondQuestionOnlyWhenInstalled)
{
    struct Case
    {
        const char* name;
        PVBackendAnswer installed;
        PVBackendAnswer open;
        PVBackendAnswer version;
        bool expectOpen;
        std::optional<QString> expectVersion;
        Calls expectCalls;
    };
    // The second question goes only when Installed answers a boolean true. An answer of the wrong
    // type reads like a failure: text "true" for Open gives false, and 16 for Version gives no
    // version.
    const Case cases[] = {
        {"no document",
         PVBackendAnswer::of(true),
         PVBackendAnswer::of(false),
         PVBackendAnswer::of(QString("16.0")),
         false,
         QString("16.0"),
         {Op::Installed, Op::Open, Op::Installed, Op::Version}},
        {"open document",
         PVBackendAnswer::of(true),
         PVBackendAnswer::of(true),
         PVBackendAnswer::of(QString("15.41")),
         true,
         QString("15.41"),
         {Op::Installed, Op::Open, Op::Installed, Op::Version}},
        {"failed second runs",
         PVBackendAnswer::of(true),
         PVBackendAnswer::none("timed out"),
         PVBackendAnswer::none("timed out"),
         false,
         std::nullopt,
         {Op::Installed, Op::Open, Op::Installed, Op::Version}},
        {"answers of the wrong type",
         PVBackendAnswer::of(true),
         PVBackendAnswer::of(QString("true")),
         PVBackendAnswer::of(16),
         false,
         std::nullopt,
         {Op::Installed, Op::Open, Op::Installed, Op::Version}},
        {"installed answered as text",
         PVBackendAnswer::of(QString("true")),
         PVBackendAnswer::of(true),
         PVBackendAnswer::of(QString("16.0")),
         false,
         std::nullopt,
         {Op::Installed, Op::Installed}},
        {"installed query failed",
         PVBackendAnswer::none("no answer"),
         PVBackendAnswer::of(true),
         PVBackendAnswer::of(QString("16.0")),
         false,
         std::nullopt,
         {Op::Installed, Op::Installed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so each case's calls start empty.
        ScopedPresentationBackend second(Role::Second);
        second->setAnswer(Op::Installed, c.installed);
        second->setAnswer(Op::Open, c.open);
        second->setAnswer(Op::Version, c.version);
        EXPECT_EQ(C::isOpen(Role::Second), c.expectOpen);
        EXPECT_EQ(C::version(Role::Second), c.expectVersion);
        EXPECT_EQ(second->calls(), c.expectCalls);
    }
}

TEST(PresentationControl, BooleanQueriesReadOnlyABooleanTrueAsYes)
{
    // Only a boolean true counts as yes; the integer 1, the text "true", a failure and done() all
    // read as no.
    const std::pair<PVBackendAnswer, bool> answers[] = {
        {PVBackendAnswer::of(true), true},
        {PVBackendAnswer::of(false), false},
        {PVBackendAnswer::of(1), false},
        {PVBackendAnswer::of(QString("true")), false},
        {PVBackendAnswer::none("no answer"), false},
        {PVBackendAnswer::done(), false},
    };
    for (const auto& [answer, expected] : answers) {
        ScopedPresentationBackend second(Role::Second);
        second->setAnswer(Op::Playing, answer);
        second->setAnswer(Op::Frontmost, answer);
        EXPECT_EQ(C::isPlaying(Role::Second), expected);
        EXPECT_EQ(C::isFrontmost(Role::Second), expected);
        // Unlike isOpen and version, these two ask no Installed first and send only their own
        // operation.
        EXPECT_EQ(second->calls(), (Calls{Op::Playing, Op::Frontmost}));
    }
}

TEST(PresentationControl, WindowSizeFromTheBoundsList)
{
    // kMax − kMin is 4,294,967,295, more than a 32-bit integer holds, so the extremes case needs
    // the difference taken wider than 32 bits. An item above kMax reads as 0, so {kMax + 1, 5, 10,
    // 6} gives x 0 and width 10.
    constexpr qlonglong kMin = std::numeric_limits<qint32>::min();
    constexpr qlonglong kMax = std::numeric_limits<qint32>::max();
    struct Case
    {
        const char* name;
        PVBackendAnswer bounds;
        QRectF expected;
    };
    // The two integers are kept, while the text "30" and the real 2.5 read as 0. Right and bottom
    // are therefore 0, which gives −10 by −20.
    QVariantList mixed = integers({10, 20});
    mixed.append(QString("30"));
    mixed.append(2.5);
    // The list is left, top, right, bottom, and the size is right − left by bottom − top: {1920,
    // 0, 3200, 800} gives 1280 by 800. A negative extent is kept as it is, and missing items read
    // as 0, so {7, 9} gives −7 by −9.
    const Case cases[] = {
        {"running show", PVBackendAnswer::of(integers({0, 0, 1920, 1080})), QRectF(0, 0, 1920, 1080)},
        {"screen to the right", PVBackendAnswer::of(integers({1920, 0, 3200, 800})),
         QRectF(1920, 0, 1280, 800)},
        {"right and bottom before left and top", PVBackendAnswer::of(integers({10, 20, 5, 2})),
         QRectF(10, 20, -5, -18)},
        {"no show running", PVBackendAnswer::of(integers({-99, -99, -99, -99})), QRectF(-99, -99, 0, 0)},
        {"two items", PVBackendAnswer::of(integers({7, 9})), QRectF(7, 9, -7, -9)},
        {"items of the wrong type read as 0", PVBackendAnswer::of(mixed), QRectF(10, 20, -10, -20)},
        {"items beyond 32 bits read as 0", PVBackendAnswer::of(integers({kMax + 1, 5, 10, 6})),
         QRectF(0, 5, 10, 1)},
        {"extremes give their true extent", PVBackendAnswer::of(integers({kMin, kMin, kMax, kMax})),
         QRectF(kMin, kMin, 4294967295.0, 4294967295.0)},
        {"no list", PVBackendAnswer::of(true), QRectF(0, 0, 0, 0)},
        {"failed with a reason", PVBackendAnswer::none("not reachable"), QRectF(0, 0, 0, 0)},
        {"failed without a reason", PVBackendAnswer::none(QString()), QRectF(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPresentationBackend second(Role::Second);
        second->setAnswer(Op::WindowBounds, c.bounds);
        const QRectF size = C::showWindow(Role::Second);
        // Each coordinate is compared exactly on its own, so negative and very large extents are
        // checked as they stand.
        EXPECT_EQ(size.x(), c.expected.x());
        EXPECT_EQ(size.y(), c.expected.y());
        EXPECT_EQ(size.width(), c.expected.width());
        EXPECT_EQ(size.height(), c.expected.height());
        EXPECT_EQ(second->calls(), Calls{Op::WindowBounds});
    }
}

TEST(PresentationControl, FirstProgramIsNotInstalledAndItsQueriesTouchNoOtherRole)
{
    // First gets no backend here while Second answers yes to everything, so any question leaking
    // into Second would show in its calls.
    ScopedPresentationBackend second(Role::Second);
    second->setAnswer(Op::Open, PVBackendAnswer::of(true));
    second->setAnswer(Op::Playing, PVBackendAnswer::of(true));
    second->setAnswer(Op::Frontmost, PVBackendAnswer::of(true));
    EXPECT_FALSE(C::isOpen(Role::First));
    EXPECT_FALSE(C::isPlaying(Role::First));
    EXPECT_FALSE(C::isFrontmost(Role::First));
    // Version goes through perform and comes back with no value and a reason; Play, Stop and Black
    // give no value either.
    const PVBackendAnswer version = C::perform(Role::First, Op::Version);
    EXPECT_FALSE(version.value.has_value());
    EXPECT_FALSE(version.error.isEmpty());
    for (const Op action : {Op::Play, Op::Stop, Op::Black}) {
        EXPECT_FALSE(C::perform(Role::First, action).value.has_value());
    }
    EXPECT_TRUE(second->calls().empty());
}

TEST(PresentationControl, SecondRoleWithoutABackendIsNotInstalled)
{
    // With no backend for Second, every query reads as not installed, and showWindow gives the
    // empty rectangle at 0, 0.
    EXPECT_FALSE(C::isOpen(Role::Second));
    EXPECT_EQ(C::version(Role::Second), std::nullopt);
    EXPECT_FALSE(C::isPlaying(Role::Second));
    EXPECT_EQ(C::showWindow(Role::Second), QRectF(0, 0, 0, 0));
    const PVBackendAnswer play = C::perform(Role::Second, Op::Play);
    EXPECT_FALSE(play.value.has_value());
    EXPECT_FALSE(play.error.isEmpty());
}

TEST(PresentationControl, TheOpenRoleIsTheFirstWithADocumentAskedInOrder)
{
    struct Case
    {
        const char* name;
        bool firstOpen, secondInstalled, secondOpen;
        std::optional<Role> expected;
        Calls first, second;
    };
    // First is asked only Open, without Installed, and Second is asked nothing once First has a
    // document. Otherwise Second is asked Installed, and then Open only if the answer is yes.
    const Case cases[] = {
        {"first open", true, true, true, Role::First, {Op::Open}, {}},
        {"second open", false, true, true, Role::Second, {Op::Open}, {Op::Installed, Op::Open}},
        {"second installed, no document",
         false,
         true,
         false,
         std::nullopt,
         {Op::Open},
         {Op::Installed, Op::Open}},
        {"second not installed", false, false, true, std::nullopt, {Op::Open}, {Op::Installed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPresentationBackend first(Role::First);
        ScopedPresentationBackend second(Role::Second);
        first->setAnswer(Op::Open, PVBackendAnswer::of(c.firstOpen));
        second->setAnswer(Op::Installed, PVBackendAnswer::of(c.secondInstalled));
        second->setAnswer(Op::Open, PVBackendAnswer::of(c.secondOpen));
        EXPECT_EQ(C::openRole(), c.expected);
        EXPECT_EQ(first->calls(), c.first);
        EXPECT_EQ(second->calls(), c.second);
    }
}

TEST(PresentationControl, AShowIsInFrontOnlyWhenOpenPlayingAndFrontmostAskingNoFurtherThanNeeded)
{
    struct Case
    {
        bool open, playing, frontmost;
        bool expected;
        Calls calls;
    };
    // Questions go Installed, Open, Playing, Frontmost and stop at the first no, so a show without
    // a document costs two calls and one not playing costs three.
    const Case cases[] = {
        {true, true, true, true, {Op::Installed, Op::Open, Op::Playing, Op::Frontmost}},
        {true, true, false, false, {Op::Installed, Op::Open, Op::Playing, Op::Frontmost}},
        {true, false, true, false, {Op::Installed, Op::Open, Op::Playing}},
        {false, true, true, false, {Op::Installed, Op::Open}},
    };
    for (const Case& c : cases) {
        ScopedPresentationBackend first(Role::First);
        ScopedPresentationBackend second(Role::Second);
        second->setAnswer(Op::Installed, PVBackendAnswer::of(true));
        second->setAnswer(Op::Open, PVBackendAnswer::of(c.open));
        second->setAnswer(Op::Playing, PVBackendAnswer::of(c.playing));
        second->setAnswer(Op::Frontmost, PVBackendAnswer::of(c.frontmost));
        EXPECT_EQ(C::isShowInFront(Role::Second), c.expected) << c.open << c.playing << c.frontmost;
        EXPECT_EQ(second->calls(), c.calls) << c.open << c.playing << c.frontmost;
        // isShowInFront(Role::Second) leaves First's backend untouched.
        EXPECT_TRUE(first->calls().empty());
    }
}

} // namespace
