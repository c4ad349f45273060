/*
 * Tests the scdData functions on the 260-byte, version-5 float SCD made by ScdBuilder. They cover
 * the seal (the 32-bit sum of all 65 words is zero), validation and cast, the head readers, the
 * conversion of the period to microseconds with 8000 as the default, and the merge of a fixed set
 * of sensor words from one SCD into another. After a merge the destination must be resealed, and
 * any refused merge leaves both blocks as they were.
 */
#include "calibration/scdData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/ScdBuilder.h"

namespace {

using vnx::testsupport::I;
using vnx::testsupport::ScdBuilder;

// Adds up the 65 words of the 260-byte block modulo 2^32; a sealed block comes to 0.
uint32_t sumOfWords(const scdGen4Float_s& scd)
{
    uint32_t words[65];
    std::memcpy(words, &scd, sizeof words);
    uint32_t sum = 0;
    for (uint32_t w : words)
        sum += w;
    return sum;
}

uint32_t innardsWord(const scdGen4Float_s& scd, int n)
{
    uint32_t w;
    // The innards start one word into the block, and word n lies 4 * n bytes into them.
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(&scd.innards) + 4 * n, sizeof w);
    return w;
}

/// An SCD whose innards word n holds base + n, sealed.
scdGen4Float_s patternedScd(uint32_t base)
{
    scdGen4Float_s scd = ScdBuilder().build();
    // The innards hold 63 words: the block's 65 words less the head word and the check word.
    for (int n = 0; n < 63; ++n) {
        const uint32_t w = base + static_cast<uint32_t>(n);
        std::memcpy(reinterpret_cast<unsigned char*>(&scd.innards) + 4 * n, &w, sizeof w);
    }
    // Without resealing, the pattern would break the sum and every reader would refuse the block.
    scd.checkWord = scdGen4FloatCheckWord(&scd);
    return scd;
}

TEST(ScdRecord, BuiltScdIsSealedAndAccepted)
{
    const scdGen4Float_s scd =
        ScdBuilder().period(0.008).accelMatrix(19.6133f * I).gyroNoise(3, 4, 5).build();
    // The builder seals what it builds, so the words come to 0 with no further step.
    EXPECT_EQ(sumOfWords(scd), 0u);
    EXPECT_EQ(vnx_scdGetSize(&scd.head), 260u);
    EXPECT_EQ(vnx_scdGetVersion(&scd.head), 5u);
    EXPECT_TRUE(vnx_scdIsDataValid(&scd.head));
    EXPECT_EQ(scdGen4FloatValidateAndCast(&scd.head), &scd);
}

TEST(ScdRecord, RefusesBlocksThatAreNotSealedVersion5Of260Bytes)
{
    struct Case
    {
        const char* what;
        uint16_t size;
        uint16_t version;
        uint32_t checkWordDelta;
    };
    const Case cases[] = {
        {"words sum to 1", 260, 5, 1},
        {"words sum to -1", 260, 5, 0xFFFFFFFFu},
        {"size 259", 259, 5, 0},
        {"version 4", 260, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scdGen4Float_s scd = ScdBuilder().period(0.008).build();
        scd.head.size = c.size;
        scd.head.version = c.version;
        // Reseal after changing the head so that only the named fault remains.
        scd.checkWord = scdGen4FloatCheckWord(&scd) + c.checkWordDelta;
        EXPECT_EQ(scdGen4FloatValidateAndCast(&scd.head), nullptr);
    }
    EXPECT_EQ(scdGen4FloatValidateAndCast(nullptr), nullptr);
}

TEST(ScdRecord, DataValidityIsTheWordSumOfA260ByteBlock)
{
    scdGen4Float_s scd = ScdBuilder().build();
    scd.checkWord += 1;
    EXPECT_FALSE(vnx_scdIsDataValid(&scd.head));

    // A block that claims fewer bytes is never summed past its end.
    scdGen4Float_s shortBlock = ScdBuilder().build();
    shortBlock.head.size = 4;
    // Resealed, so that only the size of 4 is wrong.
    shortBlock.checkWord = scdGen4FloatCheckWord(&shortBlock);
    EXPECT_FALSE(vnx_scdIsDataValid(&shortBlock.head));
    EXPECT_FALSE(vnx_scdIsDataValid(nullptr));
    EXPECT_EQ(scdGen4FloatCheckWord(nullptr), 0u);
}

TEST(ScdRecord, SizeAndVersionAcceptOnlyTheFloatForm)
{
    EXPECT_TRUE(vnx_scdIsSizeAndVersionValid(260, 5));
    EXPECT_FALSE(vnx_scdIsSizeAndVersionValid(260, 6));
    EXPECT_FALSE(vnx_scdIsSizeAndVersionValid(184, 5));
    // A size of 260 + 65536 is refused rather than cut to 16 bits, which would leave 260.
    EXPECT_FALSE(vnx_scdIsSizeAndVersionValid(260 + 65536, 5));
}

TEST(ScdRecord, HeadFieldsAreReadUnsignedUnderEverySensorName)
{
    // Both values have the top bit of 16 set, so a signed read would give negative numbers; every
    // reader must return them unsigned.
    vnx_scdData_s head{0xFFFF, 0x8001};
    using Read = uint32_t (*)(const vnx_scdData_s*);
    const Read sizeReads[] = {vnx_scdGetSize, vnx_scdAccGetSize, vnx_scdRsGetSize, vnx_scdRsZro9GetSize,
                              vnx_scdMagGetSize};
    const Read versionReads[] = {vnx_scdGetVersion, vnx_scdAccGetVersion, vnx_scdRsGetVersion,
                                 vnx_scdRsZro9GetVersion, vnx_scdMagGetVersion};
    for (Read read : sizeReads)
        EXPECT_EQ(read(&head), 0xFFFFu);
    for (Read read : versionReads)
        EXPECT_EQ(read(&head), 0x8001u);
    EXPECT_EQ(scdGetDeviceSerialNumber(&head), 0u);
}

TEST(ScdPeriod, WholeMicrosecondsOfTheMarkedPeriod)
{
    struct Case
    {
        const char* what;
        ScdBuilder builder;
        int32_t expectedUs;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Only a format word that marks the period lets it be read: both zero and another word give
    // 8000 even with 0.004 s set. The range is 50 us inclusive up to 1 s exclusive, so 49 us and 1
    // s fall back to 8000 while 50 us and 0.999 s are kept.
    const Case cases[] = {
        {"no format word", ScdBuilder(), 8000},
        {"no format word, period set", ScdBuilder().period(0.004).formatWord(0), 8000},
        {"other format word", ScdBuilder().period(0.004).formatWord(0xE7E1FAFA), 8000},
        {"0.008 s", ScdBuilder().period(0.008), 8000},
        {"0.00875 s", ScdBuilder().period(0.00875), 8750},
        {"0.0025 s", ScdBuilder().period(0.0025), 2500},
        // A period that cannot be a rate counts as absent.
        {"zero period", ScdBuilder().period(0.0), 8000},
        {"negative period", ScdBuilder().period(-0.004), 8000},
        {"infinite period", ScdBuilder().period(inf), 8000},
        {"NaN period", ScdBuilder().period(std::nan("")), 8000},
        // Outside 50 us ... 1 s no output of the fusion is valid: absent too.
        {"period of 3000 s", ScdBuilder().period(3000.0), 8000},
        {"period of 1 s", ScdBuilder().period(1.0), 8000},
        {"period of 49 us", ScdBuilder().period(49e-6), 8000},
        {"period of 50 us", ScdBuilder().period(50e-6), 50},
        {"period of 0.999 s", ScdBuilder().period(0.999), 999000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const scdGen4Float_s scd = c.builder.build();
        EXPECT_EQ(vnx_scdGetPeriod(&scd.head), c.expectedUs);
    }
}

TEST(ScdPeriod, RefusedScdGivesTheDefault)
{
    scdGen4Float_s scd = ScdBuilder().period(0.004).build();
    ASSERT_EQ(vnx_scdGetPeriod(&scd.head), 4000);
    // Breaking the seal makes the marked 4000 us unreadable, and a null block gives the default as
    // well.
    scd.checkWord += 1;
    EXPECT_EQ(vnx_scdGetPeriod(&scd.head), 8000);
    EXPECT_EQ(vnx_scdGetPeriod(nullptr), 8000);
}

TEST(ScdMerge, TakesOverTheListedSensorWordsAndReseals)
{
    const scdGen4Float_s source = patternedScd(0x10000);
    const scdGen4Float_s sourceBefore = source;
    scdGen4Float_s destination = patternedScd(0x20000);

    // A merge of 260 bytes returns 0 on success.
    ASSERT_EQ(vnx_scdMergeFields(260, &source.head, &destination.head), 0);

    EXPECT_EQ(std::memcmp(&source, &sourceBefore, sizeof source), 0);
    for (int n = 0; n < 63; ++n) {
        // The merged words are innards words 3 to 20, 25 to 45 and 52; every other word keeps the
        // destination's value.
        const bool merged = (n >= 3 && n <= 20) || (n >= 25 && n <= 45) || n == 52;
        const uint32_t expected = (merged ? 0x10000u : 0x20000u) + static_cast<uint32_t>(n);
        EXPECT_EQ(innardsWord(destination, n), expected) << "innards word " << n;
    }
    EXPECT_TRUE(vnx_scdIsDataValid(&destination.head));
    EXPECT_NE(scdGen4FloatValidateAndCast(&destination.head), nullptr);
}

// Variant and period lie outside the merged words and keep the destination's values. The matrix
// and zroTermA are taken over, while zroTermB keeps the destination's 0 even though the source set
// 2e-3.
TEST(ScdMerge, KeepsTheDestinationsVariantAndPeriod)
{
    const scdGen4Float_s source =
        ScdBuilder().period(0.004).variant(7).accelMatrix(2.0f * I).zroTerms(1e-3f, 2e-3f).build();
    scdGen4Float_s destination = ScdBuilder().period(0.008).variant(24601).build();

    ASSERT_EQ(vnx_scdMergeFields(260, &source.head, &destination.head), 0);
    EXPECT_EQ(destination.innards.variant, 24601.0f);
    EXPECT_EQ(destination.innards.period, 0.008f);
    EXPECT_EQ(destination.innards.accMatrix[4], 2.0f);
    EXPECT_EQ(destination.innards.zroTermA, 1e-3f);
    EXPECT_EQ(destination.innards.zroTermB, 0.0f);
}

TEST(ScdMerge, RefusalLeavesBothBlocksUntouched)
{
    struct Case
    {
        const char* what;
        int size;
        uint16_t sourceVersion;
        uint16_t destinationSize;
        int expected;
    };
    // A size argument other than 260 gives -1; a source version or destination size field of the
    // wrong value gives -2, as does a null block on either side.
    const Case cases[] = {
        {"size argument 259", 259, 5, 260, -1},
        {"source version 4", 260, 4, 260, -2},
        {"destination size field 184", 260, 5, 184, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scdGen4Float_s source = patternedScd(0x10000);
        source.head.version = c.sourceVersion;
        scdGen4Float_s destination = patternedScd(0x20000);
        destination.head.size = c.destinationSize;
        const scdGen4Float_s sourceBefore = source;
        const scdGen4Float_s destinationBefore = destination;

        EXPECT_EQ(vnx_scdMergeFields(c.size, &source.head, &destination.head), c.expected);
        EXPECT_EQ(std::memcmp(&source, &sourceBefore, sizeof source), 0);
        EXPECT_EQ(std::memcmp(&destination, &destinationBefore, sizeof destination), 0);
    }
    scdGen4Float_s scd = patternedScd(0);
    EXPECT_EQ(vnx_scdMergeFields(260, nullptr, &scd.head), -2);
    EXPECT_EQ(vnx_scdMergeFields(260, &scd.head, nullptr), -2);
}

TEST(ScdMerge, OnlyWhatEveryReaderAcceptsIsMergedAndTheDestinationStaysOtherwise)
{
    // The merge seals the destination: a source or a result that no reader
    // would take must not come out of it as an accepted block.
    const ScdBuilder device = ScdBuilder().period(0.008).accelMatrix(19.6133f * I).gyroMatrix(0.001f * I);
    scdGen4Float_s corrupted = device.build();
    corrupted.innards.accMatrix[0] = 1e9f; // changed after sealing
    scdGen4Float_s unsealedDestination = device.build();
    // Changed after the build without resealing, so the destination's seal is broken.
    unsealedDestination.innards.rsNoise[0] = 3.0f;
    scdGen4Float_s notANumberMatrix = device.build();
    notANumberMatrix.innards.accMatrix[4] = NAN;
    // Resealed, so that the NaN is the block's only fault.
    notANumberMatrix.checkWord = scdGen4FloatCheckWord(&notANumberMatrix);
    struct Case
    {
        const char* what;
        scdGen4Float_s source;
        scdGen4Float_s destination;
    };
    const Case cases[] = {
        {"a source that is not sealed", corrupted, device.build()},
        {"a sealed source with a matrix term that is not a number", notANumberMatrix, device.build()},
        {"a sealed source with a noise that is not a number", ScdBuilder(device).gyroNoise(NAN, 2, 2).build(),
         device.build()},
        {"a destination that is not sealed", device.build(), unsealedDestination},
        // Each is accepted alone; the source's rate scale with the
        // destination's noise of 10 counts gives 0.1 rad/s of rate noise.
        {"a result whose rate noise is no sensor's", ScdBuilder(device).gyroMatrix(0.01f * I).build(),
         ScdBuilder(device).gyroNoise(10, 10, 10).build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scdGen4Float_s destination = c.destination;
        const scdGen4Float_s before = destination;
        // Each refusal returns -13 and leaves the destination byte for byte as it was.
        EXPECT_EQ(vnx_scdMergeFields(260, &c.source.head, &destination.head), -13);
        EXPECT_EQ(std::memcmp(&destination, &before, sizeof destination), 0);
    }
}

} // namespace
