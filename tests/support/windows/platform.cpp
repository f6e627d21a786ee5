/*
 * Gives the tests environment changes, file access lists and library loading on top of the Win32
 * API. OwnerOnlyAccess and OpenToOthers both rest on the SID text of the process's user: the first
 * checks that a file's access list admits nobody beyond that user and the system, the second
 * writes a list that also lets everyone read.
 */
#include <windows.h>
// after windows.h
#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <stdexcept>

#include "support/platform.h"

namespace veldar::test {

void SetEnv(const std::string& name, const std::string& value) {
    _putenv_s(name.c_str(), value.c_str());
}

void UnsetEnv(const std::string& name) {
    _putenv_s(name.c_str(), "");  // an empty value removes the variable
}

namespace {

std::wstring ProcessUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    // The buffer takes the TOKEN_USER and the SID it points to; a SID has at most 68 bytes, so 256
    // are enough.
    char buffer[256];
    DWORD size = 0;
    std::wstring text;
    wchar_t* sid = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

}  // namespace

bool OwnerOnlyAccess(const std::filesystem::path& file) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const std::wstring user = ProcessUser();
    // A null DACL grants everyone full access and an empty one grants nobody any, so neither
    // counts as owner-only.
    bool ownerOnly = dacl != nullptr && dacl->AceCount > 0;
    for (DWORD i = 0; ownerOnly && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        wchar_t* sid = nullptr;
        // Each entry must be a plain allow entry for the user or for S-1-5-18, the local system
        // account. The first other entry, a deny entry included, ends the loop with false.
        ownerOnly = GetAce(dacl, i, reinterpret_cast<void**>(&ace)) &&
                    ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                    ConvertSidToStringSidW(&ace->SidStart, &sid) &&
                    (std::wstring(sid) == user || std::wstring(sid) == L"S-1-5-18");
        if (sid) LocalFree(sid);
    }
    // dacl points into the descriptor, so this comes after the last look at the entries.
    LocalFree(descriptor);
    return ownerOnly;
}

void OpenToOthers(const std::filesystem::path& file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // FA for the user is full access, FR for WD is read access for Everyone.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            (L"D:(A;;FA;;;" + ProcessUser() + L")(A;;FR;;;WD)").c_str(), SDDL_REVISION_1, &descriptor,
            nullptr))
        return;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    // The unprotected flag lets entries inherited from the folder apply again beside these two.
    SetNamedSecurityInfoW(const_cast<wchar_t*>(file.wstring().c_str()), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          dacl, nullptr);
    LocalFree(descriptor);
}

SharedLibrary::SharedLibrary(const std::filesystem::path& path) {
    handle_ = reinterpret_cast<void*>(::LoadLibraryW(path.wstring().c_str()));
    if (!handle_) throw std::runtime_error("LoadLibrary failed, error " + std::to_string(::GetLastError()));
}

SharedLibrary::~SharedLibrary() {
    ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace veldar::test
