#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace zor::test {

// Test names for table rows: the row's name with every other character as '_'.
struct RowName
{
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row> &info) const
    {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    }
};

} // namespace zor::test
