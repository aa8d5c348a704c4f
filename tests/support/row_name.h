#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace halcyrix::test {

// Names a parameterised test's row by its `what`, with every character a
// test name cannot hold as '_':
//   INSTANTIATE_TEST_SUITE_P(States, Test, testing::ValuesIn(kRows), RowName());
struct RowName {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& row) const
    {
        std::string name = row.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    }
};

} // namespace halcyrix::test
