#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// In the including file's unnamed namespace, beside its case types, so that lookup from inside
// GoogleTest finds the printer by the cases' namespace.
namespace {

// Parameterised cases show by their name, in the test list and in failures.
template<typename Case>
requires requires(const Case &c)
{
    c.name;
}
std::ostream &operator<<(std::ostream &os, const Case &c)
{
    return os << c.name;
}

struct caseName
{
    template<typename Case> std::string operator()(const testing::TestParamInfo<Case> &info) const
    {
        return info.param.name;
    }
};

} // namespace
