#include "os/paths.h"

#include <gtest/gtest.h>

namespace veldar::os {
namespace {

TEST(Paths, JoinPathPutsOneSeparatorBetween) {
    const std::string sep(1, kPathSeparator);
    struct Case {
        std::string folder, expected;
    } cases[] = {
        {"dir", "dir" + sep + "QORN.ini"},
        {"dir" + sep, "dir" + sep + "QORN.ini"},
        {"dir/", "dir/QORN.ini"},
        {"", "QORN.ini"},
        // "\xD5\x5C" is one character whose trail byte looks like a backslash
        {"\xB1\xED\xD5\x5C", "\xB1\xED\xD5\x5C" + sep + "QORN.ini"},
        {"\xD5\x5C" + sep, "\xD5\x5C" + sep + "QORN.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(JoinPath(c.folder, "QORN.ini"), c.expected);
    }
}

}  // namespace
}  // namespace veldar::os
