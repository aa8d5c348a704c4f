/*
 * Checks the table of button-assignment templates byte by byte. Each parameter row gives a
 * template number with its expected function class, function id, single key, event codes and first
 * press mask. The test fetches the template through TemplateOf and compares every field;
 * ButtonIndex must be 0 and event slots past the sequence must be 0. A second test walks
 * AssignmentTemplates() to require distinct function ids and non-empty item keys, then spot-checks
 * two menu names through their constants.
 */
#include "profiles/assignment_templates.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace halcyrix {
namespace {

struct TemplateCase {
    int number;
    std::uint8_t functionClass;
    std::uint8_t id;
    std::uint8_t singleKey;
    std::vector<std::uint8_t> codes;
    std::uint8_t pressMask;
};

// Lets gtest name each failing row by its template number instead of dumping the struct's raw
// bytes.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << "template " << c.number; }

class TemplateBytes : public testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateBytes, HoldTheFunctionAndItsSequence)
{
    const TemplateCase& c = GetParam();
    const AssignmentTemplate& t = TemplateOf(c.number);
    EXPECT_EQ(t.FunctionClass, c.functionClass);
    EXPECT_EQ(t.FunctionId, c.id);
    EXPECT_EQ(t.SingleKey, c.singleKey);
    EXPECT_EQ(t.ButtonIndex, 0);
    ASSERT_EQ(t.EventCount, c.codes.size());
    // The check byte is the event count XORed with kCheckMask, so the double click's four events
    // give 4 ^ kCheckMask and an empty sequence gives kCheckMask itself.
    EXPECT_EQ(t.CheckByte, static_cast<std::uint8_t>(c.codes.size() ^ kCheckMask));
    EXPECT_EQ(t.PressMask[0], c.pressMask);
    // All kMaxEvents slots are compared, not just EventCount of them, so a leftover code past the
    // sequence fails here.
    for (std::size_t k = 0; k < kMaxEvents; ++k)
        EXPECT_EQ(t.EventCodes[k], k < c.codes.size() ? c.codes[k] : 0) << "event " << k;
}

// Rows with a sequence pair each key's down and up codes around the modifier, as in 127, 3, 3, 127
// for Ctrl+C; single-function rows carry no codes and a press mask of 0.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateBytes,
    testing::Values(TemplateCase{0, 7, 7, 0, {}, 0},                              // Macro
                    TemplateCase{4, 0, 13, 135, {}, 0},                           // Click
                    TemplateCase{9, 0, 16, 0, {135, 135, 135, 135}, 0x05},        // Double click
                    TemplateCase{13, 4, 25, 120, {}, 0},                          // Play / Pause
                    TemplateCase{18, 5, 36, 0, {127, 3, 3, 127}, 0x03},           // Copy: Ctrl+C
                    TemplateCase{24, 5, 42, 0, {127, 25, 25, 127}, 0x03},         // Redo: Ctrl+Y
                    TemplateCase{27, 5, 45, 0, {127, 26, 26, 127}, 0x03},         // Undo: Ctrl+Z
                    TemplateCase{30, 6, 48, 0, {131, 72, 72, 131}, 0x03},         // Alt+F4
                    TemplateCase{32, 6, 50, 0, {131, 57, 57, 131, 24, 24}, 0x13}, // Maximized
                    TemplateCase{33, 6, 51, 0, {131, 57, 57, 131, 14, 14}, 0x13}, // Minimized
                    TemplateCase{35, 6, 53, 0, {133, 18, 18, 133}, 0x03},         // Win+R
                    TemplateCase{42, 5, 57, 133, {}, 0},                          // WIN
                    TemplateCase{45, 8, 30, 0, {}, 0},                            // CPI cycle
                    TemplateCase{47, 8, 56, 0, {0}, 0}));                         // Disable

TEST(AssignmentTemplates, EveryFunctionIdIsDistinctAndNamesItsMenuItem)
{
    std::set<int> ids;
    for (const auto& [item, t] : AssignmentTemplates()) {
        // A repeated id makes insert report false, and the streamed item names the entry that
        // repeated it.
        EXPECT_TRUE(ids.insert(t.FunctionId).second) << item;
        EXPECT_FALSE(item.empty());
    }
    EXPECT_EQ(AssignmentTemplates()[kTemplateCopy].MenuItem, "Copy");
    EXPECT_EQ(AssignmentTemplates()[kTemplateKeyDisable].MenuItem, "KeyDisable");
}

} // namespace
} // namespace halcyrix
