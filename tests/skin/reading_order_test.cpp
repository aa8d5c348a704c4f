// The order Tab goes through places: rows from the top, left to right, and
// a tall place taking in the column beside it.

#include "skin/skin_focus.h"

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

struct OrderCase {
    const char* what;
    std::vector<QRect> places;
    std::vector<int> order;
};

class ReadingOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(ReadingOrderTest, GoesRowByRow)
{
    EXPECT_EQ(ReadingOrder(GetParam().places), GetParam().order) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReadingOrderTest,
    testing::Values(
        OrderCase{"nothing", {}, {}},
        // Listed column by column, read row by row.
        OrderCase{"a grid of two columns",
                  {{10, 10, 100, 40}, {10, 60, 100, 40}, {200, 10, 100, 40}, {200, 60, 100, 40}},
                  {0, 2, 1, 3}},
        // Places a few pixels apart in height still share their row.
        OrderCase{"a row of uneven places", {{300, 14, 30, 20}, {10, 10, 100, 30}, {150, 8, 60, 34}}, {1, 2, 0}},
        // The page beside the profile column: the column first, then the page.
        OrderCase{"a tall place beside a column",
                  {{216, 112, 668, 424}, {24, 120, 176, 36}, {24, 352, 176, 32}, {24, 600, 176, 32}},
                  {1, 2, 0, 3}},
        // The title bar above, the buttons below the tall place.
        OrderCase{"above and below a tall place",
                  {{820, 16, 30, 28}, {216, 112, 668, 424}, {588, 552, 94, 36}, {452, 554, 32, 32}},
                  {0, 1, 3, 2}}),
    [](const testing::TestParamInfo<OrderCase>& param) { return "Case" + std::to_string(param.index); });

} // namespace
} // namespace halcyrix::test
