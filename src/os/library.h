// Shared libraries loaded by name at run time, for the other channel modules
// of the platform whose pipe lists the jam-warning dialog offers.
#pragma once

#include <memory>
#include <string>

namespace veldar::os {

// The file name of a library named `baseName` on this platform ("libX.so").
std::string LibraryFileName(const std::string& baseName);

class Library {
  public:
    // Loads the file at `path`; one that cannot be loaded exports nothing.
    explicit Library(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The address of an exported function, or null when it is not exported.
    void* Symbol(const std::string& name) const;

  private:
    void* handle_ = nullptr;
};

}  // namespace veldar::os
