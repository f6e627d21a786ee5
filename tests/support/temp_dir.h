// A fresh folder per test, removed with everything in it afterwards, and the
// reading and writing of whole files in it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/platform.h"

namespace veldar::testing {

class TempDir {
  public:
    TempDir() : path_(test::MakeTempDir("veldar-cfg-").string()) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A host's log folder read whole, oldest first: the archived files by name
// (their names carry date and time), then the current fixed-name file. A run
// that crosses midnight has its first lines in the archive of that day.
inline std::string ReadLogFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    const auto current = [](const std::filesystem::path& p) { return p.filename() == "SmsService.log"; };
    std::sort(files.begin(), files.end(), [&](const auto& a, const auto& b) {
        return current(a) != current(b) ? current(b) : a.filename() < b.filename();
    });
    std::string all;
    for (const auto& f : files) all += ReadFile(f.string());
    return all;
}

}  // namespace veldar::testing
