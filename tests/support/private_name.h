// Names of what one test owns on the stand: its databases, its folders.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <string>

namespace veldar::test {

// `base`, the running test's name, the process number (kept whole: the same
// test may run in two builds at once) and a count of the names this process
// gave out (a repeated test never meets what an earlier round could not drop),
// as letters, digits and '_' only, at most 60 characters.
inline std::string PrivateName(const std::string& base) {
    static std::atomic<unsigned> given{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string tail = "_" + std::to_string(::getpid()) + "_" + std::to_string(given.fetch_add(1));
    std::string name =
        (base + "_" + (info ? std::string(info->name()) : "x")).substr(0, 60 - tail.size()) + tail;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

}  // namespace veldar::test
