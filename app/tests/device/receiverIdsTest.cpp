/*
 * Checks the vendor and product ids used to find the receiver: the built-in constants, the parser
 * for an override written as four hex digits, a colon and four hex digits, the fallback to the
 * constants with one alert line when the override does not parse, and the generated udev rule that
 * grants access to exactly those ids.
 */
#include "device/receiverIds.h"
#include "support/LogCapture.h"
#include "support/buildPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(ReceiverIds, ConstantsAreUsableAsAFilter)
{
    // An id of 0 would match every HID device of the machine.
    EXPECT_NE(kReceiverVendorId, 0);
    EXPECT_NE(kReceiverProductId, 0);
    // With no override the constants are used.
    const ReceiverIds ids = receiverIdsFrom(nullptr);
    EXPECT_EQ(ids.vendorId, kReceiverVendorId);
    EXPECT_EQ(ids.productId, kReceiverProductId);
}

// Exactly four hex digits on each side, in either case, with nothing before, between or after
// them; an all-zero side is refused as well.
TEST(ReceiverIds, ParsesFourHexDigitsOnEachSideOfTheColon)
{
    struct
    {
        const char* text;
        bool valid;
        uint16_t vendor, product;
    } cases[] = {{"1234:abcd", true, 0x1234, 0xABCD},
                 {"FFFF:0001", true, 0xFFFF, 0x0001},
                 {"aBcD:12eF", true, 0xABCD, 0x12EF},
                 {"zz", false, 0, 0},
                 {"1234", false, 0, 0},
                 {"0000:abcd", false, 0, 0},
                 {"1234:0000", false, 0, 0},
                 {"123:abcd", false, 0, 0},
                 {"12345:abcd", false, 0, 0},
                 {"0x12:abcd", false, 0, 0},
                 {" 1234:abcd", false, 0, 0},
                 {"1234:abcd\n", false, 0, 0},
                 {"1234-abcd", false, 0, 0},
                 {"", false, 0, 0},
                 {":", false, 0, 0},
                 {"1234:ab:d", false, 0, 0}};
    for (const auto& c : cases) {
        const std::optional<ReceiverIds> ids = parseReceiverIds(c.text);
        ASSERT_EQ(ids.has_value(), c.valid) << '"' << c.text << '"';
        if (ids) {
            EXPECT_EQ(ids->vendorId, c.vendor) << c.text;
            EXPECT_EQ(ids->productId, c.product) << c.text;
        }
    }
}

// "1234" has no colon, so the constants stay, and the single alert line quotes the variable and
// its rejected value.
TEST(ReceiverIds, ABadOverrideKeepsTheConstantsWithOneAlertLine)
{
    LogCapture log;
    const ReceiverIds ids = receiverIdsFrom("1234");
    EXPECT_EQ(ids.vendorId, kReceiverVendorId);
    EXPECT_EQ(ids.productId, kReceiverProductId);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, DXLogLevelAlert);
    EXPECT_NE(entries[0].text.find("PELVARO_RECEIVER=\"1234\""), std::string::npos) << entries[0].text;
}

// Empty lines and lines starting with # are skipped; exactly one rule must be left, and it must
// name the constants as four lowercase, zero-padded hex digits, so a vendor id of 0x12ef would
// print as 12ef.
TEST(ReceiverIds, TheGeneratedUdevRuleGivesTheUserExactlyTheReadersReceiver)
{
    std::ifstream file(kUdevRulePath);
    ASSERT_TRUE(file.is_open()) << kUdevRulePath;
    std::vector<std::string> rules;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') {
            rules.push_back(line);
        }
    }
    ASSERT_EQ(rules.size(), 1u);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", TAG+=\"uaccess\"",
                  kReceiverVendorId, kReceiverProductId);
    EXPECT_EQ(rules[0], expected);
    // The rule's path must also contain the rule name the receiver code exports.
    EXPECT_NE(std::string(kUdevRulePath).find(kReceiverUdevRule), std::string::npos);
}

} // namespace
