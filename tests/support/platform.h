// What the tests need of the platform beside the module's own os layer: the
// environment, private temporary folders, loading the built module. One
// implementation per platform, as in the os layer.
#pragma once

#include <filesystem>
#include <string>

namespace veldar::test {

void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);

// A new, empty folder in the system's temporary folder: `prefix` and a random tail.
std::filesystem::path MakeTempDir(const std::string& prefix);

// Whether only the file's owner (and, on Windows, the system) may open it.
bool OwnerOnlyAccess(const std::filesystem::path& file);
// Lets everybody read the file.
void OpenToOthers(const std::filesystem::path& file);

// A shared library loaded by path (dlopen, or LoadLibrary in the Windows build).
class SharedLibrary {
  public:
    explicit SharedLibrary(const std::filesystem::path& path);  // throws when it cannot be loaded
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The exported function `name` as type F, or null.
    template <class F>
    F Find(const char* name) const {
        return reinterpret_cast<F>(Symbol(name));
    }

  private:
    void* Symbol(const char* name) const;
    void* handle_ = nullptr;
};

}  // namespace veldar::test
