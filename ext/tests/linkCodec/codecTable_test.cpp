// Every message type against the protocol's table of report ids, sub-ids and
// lengths: the per-type functions and both dispatchers, in every version.
// Reports and buffers are heap vectors of exactly the size under test, so the
// sanitizer build catches any read or write past them.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "expectedForms.h"
#include "linkCodec/zephraMessage.h"

namespace codecTable_test {

using namespace linkCodecTest;

// Written into messageType before each decode so a test can tell whether the code under test wrote
// a type: the dispatcher must replace it, and a per-type decoder must leave it as it is. The
// decode tests pair it with protocol version 9, outside the 0-2 tried, for the same reason.
constexpr uint32_t kUnwrittenType = 0xDEADu;

// Starts from an all-zero message, padding included, so no stray byte reaches an encoder. The
// nonzero source 0x77 lets the encoder tests check that encoding clears source, and destination
// 0x5A is the value they expect in byte 2 of a version-2 report.
zephra_message freshMessage(uint32_t type, uint8_t version)
{
    zephra_message m;
    std::memset(&m, 0, sizeof m);
    m.messageType = type;
    m.protocolVersion = version;
    m.destination = 0x5A;
    m.source = 0x77;
    return m;
}

/// A report of `length` bytes with the form's id and sub-id and a pattern
/// elsewhere (version-2 header bytes 1-3 included).
std::vector<uint8_t> reportFor(const ExpectedForm& form, int version, int length)
{
    // The filler 0x31 + 7*i, kept to a byte, makes each header byte distinct: bytes 1, 2 and 3
    // hold 0x38, 0x3F and 0x46, the values a version-2 decode must copy into length, destination
    // and source.
    std::vector<uint8_t> report(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        report[static_cast<size_t>(i)] = static_cast<uint8_t>(0x31 + 7 * i);
    }
    if (length > 0) {
        report[0] = static_cast<uint8_t>(form.reportId);
    }
    // The sub-id goes in only when the form has one and its byte lies inside the report, so a
    // report cut one byte short of a small form may end before that byte.
    if (form.subId >= 0 && subIdByte(version) < length) {
        report[static_cast<size_t>(subIdByte(version))] = static_cast<uint8_t>(form.subId);
    }
    return report;
}

TEST(LinkCodecTable, EveryEncoderWritesExactlyItsLengthInEachVersionItHas)
{
    for (const ExpectedType& type : kExpectedTypes) {
        if (!type.out) {
            continue;
        }
        for (int version = 0; version < 3; ++version) {
            SCOPED_TRACE(testing::Message() << "type " << type.code << " version " << version);
            const ExpectedForm& form = type.forms[version];
            // The dispatcher and the type's own encoder must give the same results for the same
            // message, so each check below runs once per encoder.
            const Encoder encoders[] = {&zephra_encode_message, kPerTypeFunctions[type.code].encode};
            for (Encoder encode : encoders) {
                zephra_message m = freshMessage(type.code, static_cast<uint8_t>(version));
                // For a version without this type both encoders answer -27, still clear source,
                // and leave a full-size buffer of 0xEE untouched.
                if (!form.exists()) {
                    std::vector<uint8_t> buffer(ZEPHRA_MAX_REPORT_LENGTH, 0xEE);
                    EXPECT_EQ(encode(&m, buffer.data(), static_cast<int>(buffer.size())), -27);
                    EXPECT_EQ(m.source, 0);
                    EXPECT_EQ(buffer, std::vector<uint8_t>(ZEPHRA_MAX_REPORT_LENGTH, 0xEE));
                    continue;
                }
                std::vector<uint8_t> exact(static_cast<size_t>(form.length), 0xEE);
                ASSERT_EQ(encode(&m, exact.data(), form.length), form.length);
                EXPECT_EQ(m.source, 0);
                EXPECT_EQ(exact[0], form.reportId);
                // In version 2 the report starts with a header: byte 1 the length, byte 2 the
                // destination, byte 3 zero rather than the 0x77 source freshMessage set, and byte
                // 4 the sub-id. Earlier versions keep any sub-id in byte 1.
                if (version == 2) {
                    EXPECT_EQ(exact[1], form.length);
                    EXPECT_EQ(exact[2], 0x5A);
                    EXPECT_EQ(exact[3], 0);
                    EXPECT_EQ(exact[4], form.subId);
                } else if (form.subId >= 0) {
                    EXPECT_EQ(exact[1], form.subId);
                }

                // Rebuilt because the encode above zeroed source; without it the check after the
                // short encode would pass even if that encode never touched the message.
                m = freshMessage(type.code, static_cast<uint8_t>(version));
                std::vector<uint8_t> shortBuffer(static_cast<size_t>(form.length - 1), 0xEE);
                // With one byte too few the answer is -24, source is still cleared, and no byte of
                // the shorter buffer is written.
                EXPECT_EQ(encode(&m, shortBuffer.data(), form.length - 1), -24);
                EXPECT_EQ(m.source, 0);
                EXPECT_EQ(shortBuffer, std::vector<uint8_t>(shortBuffer.size(), 0xEE));
            }
        }
    }
}

TEST(LinkCodecTable, EveryDecoderTakesItsMinimumLengthAndRefusesOneByteLess)
{
    for (const ExpectedType& type : kExpectedTypes) {
        if (type.out) {
            continue;
        }
        for (int version = 0; version < 3; ++version) {
            SCOPED_TRACE(testing::Message() << "type " << type.code << " version " << version);
            const ExpectedForm& form = type.forms[version];
            const Decoder decode = kPerTypeFunctions[type.code].decode;
            // A per-type decoder asked for a version without its form answers -27, yet it still
            // overwrites the sentinel version 9 with the one asked for.
            if (!form.exists()) {
                std::vector<uint8_t> report(ZEPHRA_MAX_REPORT_LENGTH, 0);
                zephra_message m = freshMessage(kUnwrittenType, 9);
                EXPECT_EQ(decode(report.data(), static_cast<int>(report.size()), &m, version), -27);
                EXPECT_EQ(m.protocolVersion, version);
                continue;
            }
            const std::vector<uint8_t> report = reportFor(form, version, form.length);

            zephra_message viaDispatcher = freshMessage(kUnwrittenType, 9);
            ASSERT_EQ(zephra_decode_message(report.data(), form.length, &viaDispatcher, version), 0);
            EXPECT_EQ(viaDispatcher.messageType, type.code);
            EXPECT_EQ(viaDispatcher.protocolVersion, version);
            // Version-2 header bytes 1-3 hold filler values unlike freshMessage's length 0,
            // destination 0x5A and source 0x77, so these checks prove that the dispatcher copies
            // them.
            if (version == 2) {
                EXPECT_EQ(viaDispatcher.length, report[1]);
                EXPECT_EQ(viaDispatcher.destination, report[2]);
                EXPECT_EQ(viaDispatcher.source, report[3]);
            }

            zephra_message direct = freshMessage(kUnwrittenType, 9);
            ASSERT_EQ(decode(report.data(), form.length, &direct, version), 0);
            EXPECT_EQ(direct.messageType, kUnwrittenType) << "a per-type decoder writes no type";
            EXPECT_EQ(direct.protocolVersion, version);

            const std::vector<uint8_t> shortReport = reportFor(form, version, form.length - 1);
            zephra_message tooShort = freshMessage(kUnwrittenType, 9);
            EXPECT_EQ(zephra_decode_message(shortReport.data(), form.length - 1, &tooShort, version), -24);
            EXPECT_EQ(tooShort.messageType, type.code) << "the type is chosen before the body is checked";
            // Reset so the per-type decoder is checked against the sentinel, not against the type
            // the dispatcher just wrote.
            tooShort = freshMessage(kUnwrittenType, 9);
            EXPECT_EQ(decode(shortReport.data(), form.length - 1, &tooShort, version), -24);
        }
    }
}

TEST(LinkCodecTable, PerTypeDecoderRefusesAnotherReportIdOrSubId)
{
    for (const ExpectedType& type : kExpectedTypes) {
        if (type.out) {
            continue;
        }
        for (int version = 0; version < 3; ++version) {
            const ExpectedForm& form = type.forms[version];
            if (!form.exists()) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "type " << type.code << " version " << version);
            const Decoder decode = kPerTypeFunctions[type.code].decode;
            // A report of the maximum length rules out length as the reason, so only the changed
            // id or sub-id can cause -26. Adding one wraps 255 to 0 in the byte cast, which is
            // still a different value.
            std::vector<uint8_t> report = reportFor(form, version, ZEPHRA_MAX_REPORT_LENGTH);
            report[0] = static_cast<uint8_t>(form.reportId + 1);
            zephra_message m = freshMessage(kUnwrittenType, 9);
            EXPECT_EQ(decode(report.data(), ZEPHRA_MAX_REPORT_LENGTH, &m, version), -26);
            if (form.subId >= 0) {
                report = reportFor(form, version, ZEPHRA_MAX_REPORT_LENGTH);
                report[static_cast<size_t>(subIdByte(version))] = static_cast<uint8_t>(form.subId + 1);
                EXPECT_EQ(decode(report.data(), ZEPHRA_MAX_REPORT_LENGTH, &m, version), -26);
            }
        }
    }
}

// The device-to-host type a version gives a report id and sub-id, or -1.
int expectedTypeOf(int version, int reportId, int subId, bool* hasSubId)
{
    *hasSubId = false;
    // Walks the table in order for a device-to-host type whose form in this version has the report
    // id, and returns the first match: a form without a sub-id matches on the id alone, a form
    // with one must also match the sub-id. hasSubId stays true once any such form has a sub-id,
    // even if none matched, telling the caller that the sub-id byte decides the type.
    for (const ExpectedType& type : kExpectedTypes) {
        const ExpectedForm& form = type.forms[version];
        if (type.out || !form.exists() || form.reportId != reportId) {
            continue;
        }
        if (form.subId < 0) {
            return static_cast<int>(type.code);
        }
        *hasSubId = true;
        if (form.subId == subId) {
            return static_cast<int>(type.code);
        }
    }
    return -1;
}

TEST(LinkCodecTable, DispatcherRoutesEveryReportIdAndSubIdAsTheTableSays)
{
    // Sends all 3 x 256 x 256 id and sub-id pairs through the dispatcher with zero-filled
    // maximum-length reports, so only the routing, not the length, can refuse.
    for (int version = 0; version < 3; ++version) {
        for (int reportId = 0; reportId < 256; ++reportId) {
            for (int subId = 0; subId < 256; ++subId) {
                bool hasSubId = false;
                const int expected = expectedTypeOf(version, reportId, subId, &hasSubId);
                std::vector<uint8_t> report(ZEPHRA_MAX_REPORT_LENGTH, 0);
                report[0] = static_cast<uint8_t>(reportId);
                report[static_cast<size_t>(subIdByte(version))] = static_cast<uint8_t>(subId);
                zephra_message m = freshMessage(kUnwrittenType, 9);
                const int result =
                    zephra_decode_message(report.data(), ZEPHRA_MAX_REPORT_LENGTH, &m, version);
                if (expected < 0) {
                    ASSERT_EQ(result, -26) << "version " << version << " report " << reportId << "/" << subId;
                    ASSERT_EQ(m.messageType, kUnwrittenType);
                } else {
                    ASSERT_EQ(result, 0) << "version " << version << " report " << reportId << "/" << subId;
                    ASSERT_EQ(m.messageType, static_cast<uint32_t>(expected));
                }
                // An id that no type uses is tried with sub-ids 0 and 1 only, so it costs two
                // decodes instead of 256. Ids with a sub-id-free form still run all 256, which
                // shows that the sub-id byte does not change their routing.
                if (!hasSubId && expected < 0 && subId > 0) {
                    break; // the sub-id byte plays no part for this report id
                }
            }
        }
    }
}

TEST(LinkCodecTable, EncodingATypeWithoutEncoderAnswersMinusOne)
{
    // Three extra codes join every device-to-host code. For each of them, in every version, the
    // dispatcher must answer -1, clear source and leave the buffer unwritten.
    std::vector<uint32_t> codes = {85, 200, 0xFFFFFFFFu};
    for (const ExpectedType& type : kExpectedTypes) {
        if (!type.out) {
            codes.push_back(type.code);
        }
    }
    for (uint32_t code : codes) {
        for (uint8_t version = 0; version < 3; ++version) {
            zephra_message m = freshMessage(code, version);
            std::vector<uint8_t> buffer(ZEPHRA_MAX_REPORT_LENGTH, 0xEE);
            EXPECT_EQ(zephra_encode_message(&m, buffer.data(), ZEPHRA_MAX_REPORT_LENGTH), -1) << code;
            EXPECT_EQ(m.source, 0);
            EXPECT_EQ(buffer, std::vector<uint8_t>(ZEPHRA_MAX_REPORT_LENGTH, 0xEE));
        }
    }
}

} // namespace codecTable_test
