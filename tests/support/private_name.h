// Names of what one test owns on the stand: its databases, its folders.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <string>

namespace veldar::test {

// `base`, the running test's name and the process number (kept whole: the
// same test may run in two builds at once), as letters, digits and '_' only,
// at most 60 characters.
inline std::string PrivateName(const std::string& base) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string pid = "_" + std::to_string(::getpid());
    std::string name =
        (base + "_" + (info ? std::string(info->name()) : "x")).substr(0, 60 - pid.size()) + pid;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace veldar::test
