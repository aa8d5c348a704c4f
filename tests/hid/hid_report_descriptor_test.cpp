/*
 * Tests ParseReportDescriptor on the receiver's own descriptor, on hand-built descriptors, and on
 * malformed or random bytes. A successful parse gives one HidCapabilities per top-level
 * application collection, in descriptor order. Each holds the usage page and usage, the input,
 * output and feature report lengths in bytes (including the report ID byte), the value items and
 * the input report IDs. The parse also reports whether reports are numbered. Failure is an empty
 * optional, and the negative tests require that short, unbalanced or oversized input is refused
 * rather than read past its end.
 */
#include "hid/hid_report_descriptor.h"

#include "support/descriptors.h"
#include "virtualmouse/mouse_firmware.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace halcyrix {
namespace {

using test::Concat;
using test::kKeyboardCollection;
using test::kMouseCollection;

// The only collection of a descriptor that has one.
std::optional<HidCapabilities> Single(std::span<const std::uint8_t> d)
{
    // Returns nothing both when parsing fails and when there are zero or several collections, so a
    // test cannot tell the two apart.
    const auto parsed = ParseReportDescriptor(d);
    if (!parsed || parsed->Collections.size() != 1)
        return std::nullopt;
    return parsed->Collections.front();
}

TEST(ParseReportDescriptor, ReceiverDescriptor)
{
    const auto caps = Single(ReceiverReportDescriptor());
    ASSERT_TRUE(caps.has_value());
    EXPECT_EQ(caps->UsagePage, 0xF1F2);
    EXPECT_EQ(caps->Usage, 0xF1F2);
    // Like every length checked here, 6 and 7 count the report ID byte along with the data.
    EXPECT_EQ(caps->InputReportLength, 6u);
    EXPECT_EQ(caps->OutputReportLength, 7u);
    EXPECT_EQ(caps->FeatureReportLength, 0u);
    ASSERT_EQ(caps->InputValues.size(), 1u);
    EXPECT_EQ(caps->InputValues[0].ReportId, 5);
    ASSERT_EQ(caps->OutputValues.size(), 1u);
    EXPECT_EQ(caps->OutputValues[0].ReportId, 5);
    EXPECT_EQ(caps->InputReportIds, std::vector<std::uint8_t>{5});
    EXPECT_TRUE(ParseReportDescriptor(ReceiverReportDescriptor())->NumberedReports);
}

// The values one collection must show; input and output are report lengths in bytes, and inputIds
// lists its input report IDs in order.
struct ExpectedCollection {
    std::uint16_t usagePage, usage;
    std::size_t input, output;
    std::vector<std::uint8_t> inputIds;
};

// Each top-level collection has its own usage, lengths and reports: the
// lengths of one never grow from the reports of another.
TEST(ParseReportDescriptor, EachTopLevelCollectionIsADeviceOfItsOwn)
{
    const ExpectedCollection mouse{0x01, 0x02, 5, 0, {1}};
    const ExpectedCollection keyboard{0x01, 0x06, 9, 2, {2}};
    const ExpectedCollection receiver{0xF1F2, 0xF1F2, 6, 7, {5}};
    // Every mix puts the receiver in a different position, and its lengths must stay 6 and 7
    // there, unaffected by the mouse or keyboard reports around it.
    const std::pair<std::vector<std::uint8_t>, std::vector<ExpectedCollection>> cases[] = {
        {Concat({ReceiverReportDescriptor()}), {receiver}},
        {Concat({kMouseCollection, ReceiverReportDescriptor()}), {mouse, receiver}},
        {Concat({kKeyboardCollection, kMouseCollection, ReceiverReportDescriptor()}), {keyboard, mouse, receiver}},
        {Concat({ReceiverReportDescriptor(), kKeyboardCollection}), {receiver, keyboard}},
    };
    for (const auto& [descriptor, expected] : cases) {
        const auto parsed = ParseReportDescriptor(descriptor);
        ASSERT_TRUE(parsed.has_value());
        ASSERT_EQ(parsed->Collections.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("collection " + std::to_string(i) + " of " + std::to_string(expected.size()));
            const HidCapabilities& c = parsed->Collections[i];
            EXPECT_EQ(c.UsagePage, expected[i].usagePage);
            EXPECT_EQ(c.Usage, expected[i].usage);
            EXPECT_EQ(c.InputReportLength, expected[i].input);
            EXPECT_EQ(c.OutputReportLength, expected[i].output);
            EXPECT_EQ(c.InputReportIds, expected[i].inputIds);
            // Every input value's report ID must be among the collection's own input reports.
            for (const auto& v : c.InputValues)
                EXPECT_TRUE(c.HasInputReport(v.ReportId));
        }
    }
}

TEST(ParseReportDescriptor, SixtyFourByteOutputReport)
{
    const std::vector<std::uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x05, 0x09, 0x01,
                                         0x75, 0x08, 0x95, 0x40, 0x91, 0x02, 0xC0};
    const auto caps = Single(d);
    ASSERT_TRUE(caps.has_value());
    EXPECT_EQ(caps->UsagePage, 0xFF00);
    // As with the mouse case below, the output length includes the report ID byte on top of the
    // data.
    EXPECT_EQ(caps->OutputReportLength, 65u);
    EXPECT_EQ(caps->InputReportLength, 0u);
}

TEST(ParseReportDescriptor, MouseWithoutReportIdsHasButtonsAndValues)
{
    // A plain boot-protocol mouse: 3 buttons, 5 bits padding, X/Y/wheel.
    const std::vector<std::uint8_t> d = {
        0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03,
        0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01,
        0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03,
        0x81, 0x06, 0xC0, 0xC0,
    };
    const auto caps = Single(d);
    ASSERT_TRUE(caps.has_value());
    EXPECT_EQ(caps->UsagePage, 0x01);
    EXPECT_EQ(caps->Usage, 0x02);
    EXPECT_EQ(caps->InputReportLength, 5u) << "4 data bytes plus the report ID byte that is always counted";
    ASSERT_EQ(caps->InputValues.size(), 1u) << "buttons and padding are no values";
    // A descriptor with no report ID item gives its reports ID 0, and NumberedReports is false.
    EXPECT_EQ(caps->InputValues[0].ReportId, 0);
    EXPECT_EQ(caps->InputValues[0].Usage, 0x30);
    EXPECT_EQ(caps->InputReportIds, std::vector<std::uint8_t>{0});
    EXPECT_FALSE(ParseReportDescriptor(d)->NumberedReports);
}

TEST(ParseReportDescriptor, MalformedDescriptorsAreRejected)
{
    // Each of these must yield no result at all rather than a partial parse. Report ID 0 is
    // refused when declared explicitly, even though 0 is the ID an unnumbered descriptor's reports
    // receive.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},                                    // empty
        {0x06, 0xF2},                          // truncated item
        {0x09, 0x01, 0xA1, 0x01},              // unclosed collection
        {0xC0},                                // end without collection
        {0xB4},                                // pop without push
        {0x05, 0x01, 0x09, 0x02, 0xA1, 0x02, 0xC0},  // no application collection
        {0xFE, 0x10, 0x00, 0x01},              // long item running past the end
        {0x85, 0x00, 0xA1, 0x01, 0xC0},        // report ID 0
        {0xA1, 0x01, 0x75, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0x7F, 0x81, 0x02, 0xC0},  // absurd size
    };
    // The index in the message shows which entry was accepted.
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(ParseReportDescriptor(bad[i]).has_value()) << "case " << i;
}

TEST(ParseReportDescriptor, EveryPrefixOfTheReceiverDescriptorIsSafe)
{
    const auto d = ReceiverReportDescriptor();
    // Only strict prefixes, from empty to one byte short, are tried; the whole descriptor is
    // tested above and must parse.
    for (std::size_t n = 0; n < d.size(); ++n) {
        // Heap copy of exactly n bytes, so a sanitizer sees any overread.
        const std::vector<std::uint8_t> prefix(d.begin(), d.begin() + n);
        EXPECT_FALSE(ParseReportDescriptor(prefix).has_value()) << n;
    }
}

TEST(ParseReportDescriptor, RandomBytesNeverCrash)
{
    // Lengths run from 0 to 63 bytes. Only a crash counts as failure, so the results are ignored.
    std::mt19937 rng(0xF1F2);
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::uint8_t> d(rng() % 64);
        for (auto& b : d)
            b = static_cast<std::uint8_t>(rng());
        ParseReportDescriptor(d);
    }
}

} // namespace
} // namespace halcyrix
