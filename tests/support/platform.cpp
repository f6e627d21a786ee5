/*
 * Creates private temporary folders under random names, throwing after 100 failed attempts.
 */
#include "support/platform.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace veldar::test {

std::filesystem::path MakeTempDir(const std::string& prefix) {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path dir = base / (prefix + std::to_string(random()));
        std::error_code ec;
        // False means the name is taken or creation failed; both lead to another random name.
        if (std::filesystem::create_directory(dir, ec)) return dir;
    }
    throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

}  // namespace veldar::test
