/*
 * Implements the test helpers on POSIX through the environment, file mode and dynamic loader
 * calls.
 */
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "support/platform.h"

namespace veldar::test {

void SetEnv(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnv(const std::string& name) {
    ::unsetenv(name.c_str());
}

bool OwnerOnlyAccess(const std::filesystem::path& file) {
    struct stat st {};
    // The mode must be exactly 0600: 0400 and 0640 both give false, as does a missing file.
    return ::stat(file.c_str(), &st) == 0 && (st.st_mode & 0777) == 0600;
}

void OpenToOthers(const std::filesystem::path& file) {
    ::chmod(file.c_str(), 0644);
}

SharedLibrary::SharedLibrary(const std::filesystem::path& path) {
    // RTLD_NOW reports unresolved symbols here instead of at a later call.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(::dlerror());
}

SharedLibrary::~SharedLibrary() {
    ::dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) const {
    return ::dlsym(handle_, name);
}

}  // namespace veldar::test
