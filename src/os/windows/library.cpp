/*
 * Loads a DLL for the lifetime of one object and looks up its exports.
 */
#include "os/library.h"

#include "os/windows/wide.h"

namespace veldar::os {

std::string LibraryFileName(const std::string& baseName) {
    return baseName + ".dll";
}

// The wide call lets Chinese paths work under any ANSI code page; a failed load leaves `handle_`
// null, and Symbol then answers null.
Library::Library(const std::string& path) : handle_(::LoadLibraryW(windows::Wide(path).c_str())) {}

Library::~Library() {
    if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Library::Symbol(const std::string& name) const {
    return handle_ ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()))
                   : nullptr;
}

}  // namespace veldar::os
