/*
 * Tests PointerBallisticsCurve: a named table of (speed, gain) points with a minimum velocity.
 * evaluate(scale, speed) returns scale times the gain interpolated at the speed past that minimum,
 * and gives 0 below it. Built-in tables are chosen by setToCurve or named setters, and a new curve
 * starts on Approved. Points can be read and overwritten but not inserted or deleted. load and
 * save use a minimum-velocity line followed by "speed,gain" lines. The CurveFile fixture gives
 * each test its own temporary folder, and the tests check that load refuses non-finite values,
 * non-regular files and a bad first line.
 */
#include "../../support/scopedTempDir.h"
#include "pointerBallistics/PointerBallisticsCurve.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <string>
#include <thread>

namespace vnx {
namespace {

using Curve = PointerBallisticsCurve;

// One row per built-in selector: the expected name, minimum velocity, point count, one point known
// to be on the curve, and the last point.
struct BuiltIn
{
    Curve::Curve_t selector;
    const char* name;
    float minimumVelocity;
    std::size_t points;
    // A point inside the curve and the last one, as listed for the curve.
    float midSpeed, midGain, lastSpeed, lastGain;
};

TEST(PointerBallisticsCurve, BuiltInCurves)
{
    // The last row passes 5, which is not one of the named selectors, and expects the Approved
    // table; its mid point is simply another Approved point.
    const BuiltIn curves[] = {
        {Curve::Approved, "Approved", 0.02f, 29, 0.4f, 2202.2761f, 6.0f, 6128.855f},
        {Curve::Experimental, "Experimental", 0.0f, 9, 0.88f, 3000.0f, 6.0f, 6129.0f},
        {Curve::PointerResponse, "PointerResponse", 0.02f, 29, 0.12f, 1679.6678f, 6.0f, 1987.4825f},
        {Curve::Linear, "Linear", 0.0f, 2, 0.0f, 1994.1073f, 6.0f, 1994.1073f},
        {Curve::BriskoExperimental, "Brisko Experimental", 0.02f, 16, 0.3272f, 1994.1073f, 0.4f, 1994.1073f},
        {static_cast<Curve::Curve_t>(5), "Approved", 0.02f, 29, 1.0f, 3334.8147f, 6.0f, 6128.855f},
    };
    for (const BuiltIn& b : curves) {
        Curve curve;
        // Switching to Linear first checks that setToCurve replaces an existing table, not just
        // fills a fresh one.
        curve.setCurveToLinear();
        curve.setToCurve(b.selector);
        EXPECT_STREQ(curve.getName(), b.name);
        EXPECT_EQ(curve.getMinimumVelocity(), b.minimumVelocity) << b.name;
        ASSERT_EQ(curve.pointCount(), b.points) << b.name;
        float speed = -1.0f, gain = -1.0f, previousSpeed = -1.0f;
        bool foundMid = false;
        for (unsigned i = 0; i < b.points; ++i) {
            ASSERT_TRUE(curve.pointGet(i, speed, gain));
            // previousSpeed starts at -1, so point 0 at speed 0 passes, and each later speed must
            // be strictly greater.
            EXPECT_GT(speed, previousSpeed) << b.name << " point " << i; // ascending
            previousSpeed = speed;
            foundMid = foundMid || (speed == b.midSpeed && gain == b.midGain);
        }
        EXPECT_TRUE(foundMid) << b.name;
        // After the loop, speed and gain hold the last point read.
        EXPECT_EQ(speed, b.lastSpeed) << b.name;
        EXPECT_EQ(gain, b.lastGain) << b.name;
        // Every curve starts at speed 0 with gain 0, except the constant one.
        ASSERT_TRUE(curve.pointGet(0, speed, gain));
        EXPECT_EQ(speed, 0.0f);
        EXPECT_EQ(gain, b.selector == Curve::Linear ? 1994.1073f : 0.0f);
    }
}

TEST(PointerBallisticsCurve, BriskoFollowsApprovedUpToItsLinearPart)
{
    Curve approved, brisko;
    brisko.setCurveToBriskoExperimental();
    // The first 14 points are shared. Speed 0.15 falls in that shared stretch, while 0.5 falls in
    // Brisko's flat part, whose gain equals the Linear one.
    for (unsigned i = 0; i < 14; ++i) {
        float s1, g1, s2, g2;
        ASSERT_TRUE(approved.pointGet(i, s1, g1));
        ASSERT_TRUE(brisko.pointGet(i, s2, g2));
        EXPECT_EQ(s1, s2);
        EXPECT_EQ(g1, g2);
    }
    EXPECT_EQ(brisko.evaluate(1.0f, 0.15f), approved.evaluate(1.0f, 0.15f));
    EXPECT_NEAR(brisko.evaluate(1.0f, 0.5f), 1994.1073f, 1e-3f);
}

TEST(PointerBallisticsCurve, NewCurveStartsOnApproved)
{
    Curve curve;
    EXPECT_STREQ(curve.getName(), "Approved");
    EXPECT_EQ(curve.pointCount(), 29u);
}

TEST(PointerBallisticsCurve, EvaluateInterpolatesBetweenPoints)
{
    Curve curve;
    // Speed 0.09 is 0.07 past the dead zone: halfway between 0.06 and 0.08.
    EXPECT_NEAR(curve.evaluate(0.008f, 0.09f), 738.5054f * 0.008f, 1e-4f);
    // With scale 1 the result is the interpolated gain itself.
    EXPECT_NEAR(curve.evaluate(1.0f, 0.09f), 738.5054f, 1e-2f);
    // Below the minimum velocity nothing moves; at it the first gain (0).
    EXPECT_EQ(curve.evaluate(1.0f, 0.019f), 0.0f);
    EXPECT_EQ(curve.evaluate(1.0f, 0.02f), 0.0f);
    EXPECT_EQ(curve.evaluate(1.0f, -3.0f), 0.0f);
    // At and beyond the last point, the last gain.
    EXPECT_FLOAT_EQ(curve.evaluate(0.5f, 6.02f), 0.5f * 6128.855f);
    EXPECT_FLOAT_EQ(curve.evaluate(0.5f, 100.0f), 0.5f * 6128.855f);
    // A NaN speed yields 0, not NaN.
    EXPECT_EQ(curve.evaluate(1.0f, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Exactly on a point gives that point's gain.
    EXPECT_NEAR(curve.evaluate(1.0f, 1.02f), 3334.8147f, 1e-2f);
}

TEST(PointerBallisticsCurve, EmptyCurveAppliesTheLinearGainPastTheDeadZone)
{
    Curve curve;
    curve.pointClear();
    curve.setMinimumVelocity(0.05f);
    EXPECT_EQ(curve.pointCount(), 0u);
    // Without points, the gain is the speed past the minimum velocity times fixed factors. A speed
    // of 0.04 is below the 0.05 minimum and gives 0.
    EXPECT_EQ(curve.evaluate(0.01f, 0.3f), (0.3f - 0.05f) * 1.435f * 1389.6218f * 0.01f);
    EXPECT_EQ(curve.evaluate(0.01f, 0.04f), 0.0f);
}

TEST(PointerBallisticsCurve, PointEditing)
{
    Curve curve;
    float speed, gain;
    // Valid indices run from 0 to 28, so 29 fails for reading and writing alike.
    EXPECT_FALSE(curve.pointGet(29, speed, gain));
    EXPECT_FALSE(curve.pointSet(29, 1.0f, 1.0f));
    EXPECT_TRUE(curve.pointSet(28, 7.0f, 7000.0f));
    ASSERT_TRUE(curve.pointGet(28, speed, gain));
    EXPECT_EQ(speed, 7.0f);
    EXPECT_EQ(gain, 7000.0f);
    // Inserting and deleting are not supported: false, and nothing changes.
    EXPECT_FALSE(curve.pointInsert(3, 0.035f, 500.0f));
    EXPECT_FALSE(curve.pointDelete(3));
    // Even an out-of-range insert just returns false.
    EXPECT_FALSE(curve.pointInsert(100, 0.035f, 500.0f));
    EXPECT_EQ(curve.pointCount(), 29u);
    ASSERT_TRUE(curve.pointGet(3, speed, gain));
    EXPECT_EQ(speed, 0.03f);
    // Clearing succeeds and leaves no point to read.
    EXPECT_TRUE(curve.pointClear());
    EXPECT_EQ(curve.pointCount(), 0u);
    EXPECT_FALSE(curve.pointGet(0, speed, gain));
}

TEST(PointerBallisticsCurve, UnorderedSpeedsTakeTheFirstPointNotBelowTheSpeed)
{
    Curve curve;
    curve.setCurveToExperimental(); // no dead zone
    // Point 2 (0.55) moved below point 1 (0.2): 0.4 now interpolates between
    // points 1 and 3, the first one whose speed is not below 0.4.
    ASSERT_TRUE(curve.pointSet(2, 0.1f, 2300.0f));
    // The expected value interpolates from the moved point (0.1, 2300) to (0.88, 3000), the first
    // point in list order not below 0.4. So t = 0.3/0.78 ≈ 0.385, which gives about 2569.
    const float t = (0.4f - 0.1f) / (0.88f - 0.1f);
    EXPECT_NEAR(curve.evaluate(1.0f, 0.4f), (3000.0f - 2300.0f) * t + 2300.0f, 1e-2f);
}

// The curve file lies in a folder of the test's own, which goes with it: a
// fixed name in the shared temporary folder would be written and removed by
// every run at once.
class CurveFile : public ::testing::Test
{
  protected:
    // Binary mode writes the text byte for byte, so line endings are exactly what each test
    // supplies.
    void write(const std::string& text)
    {
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    const char* path() const { return path_.c_str(); }

    // folder_ is declared before path_, so it is built first and path_ can be derived from it.
    ScopedTempDir folder_;
    std::string path_ = (folder_.path() / "curve.txt").string();
};

TEST_F(CurveFile, LoadKeepsAtMostOneHundredPoints)
{
    // 120 points with speeds 0, 0.05, … and gains 100 to 219. Only the first 100 are kept, so
    // point 99 is (4.95, 199).
    std::string text = "0.01\n";
    for (int i = 0; i < 120; ++i)
        text += std::to_string(i * 0.05) + "," + std::to_string(100 + i) + "\n";
    write(text);
    Curve curve;
    ASSERT_TRUE(curve.load(path()));
    EXPECT_EQ(curve.pointCount(), 100u);
    EXPECT_FLOAT_EQ(curve.getMinimumVelocity(), 0.01f);
    EXPECT_STREQ(curve.getName(), "Approved"); // the name is not changed
    float speed, gain;
    ASSERT_TRUE(curve.pointGet(99, speed, gain));
    EXPECT_FLOAT_EQ(speed, 99 * 0.05f);
    EXPECT_EQ(gain, 199.0f);
}

TEST_F(CurveFile, LoadStopsAtTheFirstLineThatIsNotAPoint)
{
    // Each bad line follows 8 good points. An unparsable word, a wrong separator, a single number,
    // or a bare "," after a skipped blank line all end the points there. The load still succeeds,
    // and the valid point after the bad line is ignored.
    for (const char* bad : {"oops\n", "1.0;2.0\n", "3.5\n", "\n,\n"}) {
        std::string text = "  0.02\n";
        for (int i = 0; i < 8; ++i)
            text += std::to_string(0.1 * i) + "," + std::to_string(10 * i) + "\n";
        text += bad; // line 10
        text += "9.0,9.0\n";
        write(text);
        Curve curve;
        ASSERT_TRUE(curve.load(path())) << bad;
        EXPECT_EQ(curve.pointCount(), 8u) << bad;
    }
}

TEST_F(CurveFile, LoadSkipsBlankSpaceBetweenLines)
{
    // A leading blank line, spaces around the minimum, an empty line between points and a
    // tab-indented last line with no final newline all parse.
    write("\n 0.5 \n\n  1.0,2.0\n\t3.0,4.0");
    Curve curve;
    ASSERT_TRUE(curve.load(path()));
    EXPECT_EQ(curve.getMinimumVelocity(), 0.5f);
    ASSERT_EQ(curve.pointCount(), 2u);
    float speed, gain;
    ASSERT_TRUE(curve.pointGet(1, speed, gain));
    EXPECT_EQ(speed, 3.0f);
    EXPECT_EQ(gain, 4.0f);
}

TEST_F(CurveFile, ABadFirstLineFailsAndLeavesAnEmptyCurve)
{
    // A first line that is not a number fails the load and empties the points, but keeps the
    // minimum velocity set earlier. An empty file fails the same way.
    write("fast\n0.1,100\n");
    Curve curve;
    curve.setMinimumVelocity(0.25f);
    EXPECT_FALSE(curve.load(path()));
    EXPECT_EQ(curve.pointCount(), 0u);
    EXPECT_EQ(curve.getMinimumVelocity(), 0.25f);

    write("");
    Curve empty;
    EXPECT_FALSE(empty.load(path()));
    EXPECT_EQ(empty.pointCount(), 0u);
}

TEST_F(CurveFile, ASinglePointGivesItsGainAtEverySpeed)
{
    // A single point gives no segment to interpolate along, so its gain applies both below and
    // above its speed.
    write("0\n1.0,500\n");
    Curve curve;
    ASSERT_TRUE(curve.load(path()));
    EXPECT_EQ(curve.evaluate(1.0f, 0.5f), 500.0f);
    EXPECT_EQ(curve.evaluate(1.0f, 3.0f), 500.0f);
}

TEST_F(CurveFile, AMissingFileFailsAndChangesNothing)
{
    Curve curve;
    // A missing file and a null path both fail and leave Approved's 29 points and 0.02 minimum
    // untouched.
    EXPECT_FALSE(curve.load((path_ + ".missing").c_str()));
    EXPECT_FALSE(curve.load(nullptr));
    EXPECT_EQ(curve.pointCount(), 29u);
    EXPECT_EQ(curve.getMinimumVelocity(), 0.02f);
}

/// Whether a curve still is the Approved one it started as.
void expectApproved(const Curve& curve)
{
    // A fresh curve starts on Approved. Speeds in the dead zone, inside the table and beyond it
    // are compared through evaluate.
    Curve approved;
    EXPECT_EQ(curve.pointCount(), approved.pointCount());
    EXPECT_EQ(curve.getMinimumVelocity(), approved.getMinimumVelocity());
    for (const float speed : {0.01f, 0.1f, 0.4f, 2.0f, 7.0f})
        EXPECT_EQ(curve.evaluate(0.008f, speed), approved.evaluate(0.008f, speed)) << speed;
}

TEST_F(CurveFile, ValuesThatAreNotFiniteRefuseTheFileAndKeepTheCurve)
{
    // 101 points: the non-finite line that follows lies past the 100 that are kept, yet it must
    // still be checked.
    std::string hundredAndOne = "0.02\n";
    for (int i = 0; i < 100; ++i)
        hundredAndOne += std::to_string(i * 0.05) + "," + std::to_string(100 + i) + "\n";
    const std::string texts[] = {
        "nan\n0.1,100\n",
        "inf\n0.1,100\n",
        "0.02\n0.1,100\nnan,200\n0.5,300\n",
        "0.02\n0.1,100\n0.2,inf\n",
        "0.02\n-inf,100\n",
        "0.02\n0.1,1e39\n",          // beyond the float range: read as infinity
        hundredAndOne + "7.0,nan\n", // even where the points are past 100
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        write(text);
        Curve curve;
        // Any non-finite minimum, speed or gain refuses the whole file and keeps the curve as it
        // was. A malformed line, by contrast, only ends the points.
        EXPECT_FALSE(curve.load(path()));
        expectApproved(curve);
    }
}

TEST_F(CurveFile, OnlyARegularFileIsReadAndNothingElseBlocksTheCaller)
{
    // The FIFO takes the place of the curve file at the fixture's path.
    ASSERT_EQ(mkfifo(path(), 0600), 0);
    // A FIFO without a writer: load must not wait for one. Should it wait
    // anyway, a writer comes and goes after a generous bound so that the
    // test ends and reports it.
    Curve fromFifo;
    std::promise<bool> loaded;
    std::future<bool> result = loaded.get_future();
    // load runs on its own thread so that a blocking open shows up as a timeout instead of a hung
    // test.
    std::thread reader([&] { loaded.set_value(fromFifo.load(path())); });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "load waited on a FIFO";
        // Opening the FIFO for writing gives a blocked reader a partner, so its open returns and
        // the thread can be joined.
        const int writer = ::open(path(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    EXPECT_FALSE(result.get());
    expectApproved(fromFifo);

    // A directory and a character device are refused too, leaving the curve unchanged.
    for (const std::string& other :
         {std::filesystem::temp_directory_path().string(), std::string("/dev/null")}) {
        SCOPED_TRACE(other);
        Curve curve;
        EXPECT_FALSE(curve.load(other.c_str()));
        expectApproved(curve);
    }
}

TEST_F(CurveFile, SaveWritesWhatLoadReadsBack)
{
    for (auto selector : {Curve::Approved, Curve::PointerResponse, Curve::BriskoExperimental}) {
        Curve original;
        // Each built-in table is loaded into a curve that was Linear, so every point compared must
        // come from the file.
        original.setToCurve(selector);
        ASSERT_TRUE(original.save(path()));
        Curve copy;
        copy.setCurveToLinear();
        ASSERT_TRUE(copy.load(path()));
        ASSERT_EQ(copy.pointCount(), original.pointCount());
        EXPECT_NEAR(copy.getMinimumVelocity(), original.getMinimumVelocity(), 1e-6f);
        for (unsigned i = 0; i < copy.pointCount(); ++i) {
            float s1, g1, s2, g2;
            original.pointGet(i, s1, g1);
            copy.pointGet(i, s2, g2);
            EXPECT_NEAR(s1, s2, 1e-6f);
            // Gains run into the thousands, where floats are spaced more widely, so they get a
            // looser tolerance than speeds.
            EXPECT_NEAR(g1, g2, 5e-4f);
        }
    }
    // The file now holds the last curve saved, BriskoExperimental: minimum 0.02, then first point
    // (0, 0), each value written with six decimals.
    std::ifstream in(path_);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "0.020000");
    EXPECT_EQ(second, "0.000000,0.000000");
}

TEST_F(CurveFile, SaveFailsWhereNoFileCanBeWritten)
{
    Curve curve;
    // The parent folders do not exist, so no file can be opened there.
    const std::string inMissingDirectory = path_ + ".d/none/curve.txt";
    EXPECT_FALSE(curve.save(inMissingDirectory.c_str()));
    EXPECT_FALSE(curve.save(nullptr));
#ifdef __linux__
    if (std::filesystem::exists("/dev/full")) {
        // /dev/full accepts the open but fails every write, so save must report failed writes and
        // not only failed opens.
        EXPECT_FALSE(curve.save("/dev/full")); // the disk is full
    }
#endif
}

} // namespace
} // namespace vnx
