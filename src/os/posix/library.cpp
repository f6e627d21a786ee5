/*
 * Loads a shared library for the lifetime of one object and looks up its symbols.
 */
#include "os/library.h"

#include <dlfcn.h>

#include "os/paths.h"

namespace veldar::os {

std::string LibraryFileName(const std::string& baseName) {
    return "lib" + baseName + ".so";
}

// RTLD_NOW makes unresolved functions fail the load instead of a later call; a failed load leaves
// `handle_` null.
Library::Library(const std::string& path) : handle_(::dlopen(SystemPath(path).c_str(), RTLD_NOW | RTLD_LOCAL)) {}

Library::~Library() {
    if (handle_) ::dlclose(handle_);
}

void* Library::Symbol(const std::string& name) const {
    return handle_ ? ::dlsym(handle_, name.c_str()) : nullptr;
}

}  // namespace veldar::os
