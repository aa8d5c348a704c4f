/*
 * Checks ParseUseArguments, which takes the words after "use" and returns a 0-based profile index
 * for exactly one argument that is a single digit from 1 to 5, or nullopt as a usage error. Each
 * row is named for the test output through test::RowName.
 */
#include "mousectl/commands.h"
#include "support/row_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halcyrix {
namespace {

struct UseArguments {
    const char* what;
    std::vector<std::string_view> arguments;  // after "use"
    std::optional<int> profile;               // 0 to 4; nullopt: a usage error
};

void PrintTo(const UseArguments& row, std::ostream* os) { *os << row.what; }

// For example, "1" gives 0 and "5" gives 4. Zero, six, letters, no word, two words, an empty word,
// two digits, a leading zero, a sign and a leading space are all refused.
const UseArguments kRows[] = {
    {"one", {"1"}, 0},
    {"two", {"2"}, 1},
    {"five", {"5"}, 4},
    {"zero", {"0"}, std::nullopt},
    {"six", {"6"}, std::nullopt},
    {"a letter", {"x"}, std::nullopt},
    {"missing", {}, std::nullopt},
    {"extra", {"2", "3"}, std::nullopt},
    {"empty", {""}, std::nullopt},
    {"two digits", {"12"}, std::nullopt},
    {"leading zero", {"02"}, std::nullopt},
    {"sign", {"+2"}, std::nullopt},
    {"space", {" 2"}, std::nullopt},
};

class UseArgumentsTest : public testing::TestWithParam<UseArguments> {};

TEST_P(UseArgumentsTest, OnlyOneProfileNumberFromOneToFiveIsTaken)
{
    EXPECT_EQ(ParseUseArguments(GetParam().arguments), GetParam().profile);
}

INSTANTIATE_TEST_SUITE_P(Rows, UseArgumentsTest, testing::ValuesIn(kRows),
                         test::RowName());

} // namespace
} // namespace halcyrix
