/*
 * Carries the module's path and log-file operations to Windows. Paths go out through Wide and come
 * back through Narrow, so the code page 936 text of the callers never meets the ANSI calls. The
 * log functions pass a system handle around as a 32-bit integer: OpenAppendExclusive makes it,
 * ToSystem widens it again for each use, and CloseHandle ends it.
 */
#include "os/paths.h"

#include <filesystem>
#include <system_error>

#include "os/windows/wide.h"

namespace veldar::os {

using windows::Wide;

std::string HostExecutableDir() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A result shorter than the buffer is complete. When the path does not fit, the call
        // returns the full buffer size, and the loop retries with twice the room: 260, then 520.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    // The separator is kept: "C:\app\host.exe" gives "C:\app\".
    return windows::Narrow(path.substr(0, slash + 1));
}

std::string EnvironmentPath(const char* name) {
    const std::wstring wideName = Wide(name);
    // The size counts the closing null, while the second call's result does not: for "C:\logs"
    // they are 8 and 7.
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    // If the variable grew between the two calls, `n` is the new size needed and the buffer is not
    // usable, so the result is empty.
    value.resize(n < size ? n : 0);
    return windows::Narrow(value);
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    // The invalid value has all bits set, the directory bit included, so it must be ruled out by
    // itself; DirectoryExists would otherwise take a missing path for a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(Wide(path)), ec);
    // The final state decides, not `ec`: a directory that was there already counts as success.
    return DirectoryExists(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
    // Without the replace flag the call fails when `to` already exists.
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0) != 0;
}

namespace {

HANDLE ToSystem(std::int32_t handle) {
    // Widening through the signed INT_PTR keeps -1 equal to INVALID_HANDLE_VALUE.
    return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(handle));
}

}  // namespace

std::int32_t OpenAppendExclusive(const std::string& path) {
    // Append access only: every write goes to the end. No other writer, but an
    // operator may read the log while it grows, as on Linux.
    HANDLE h =
        CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    // Handles of a 32-bit process fit the host record's 32-bit field.
    return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(h));
}

bool WriteHandle(std::int32_t handle, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // WriteFile takes a 32-bit length, hence pieces of at most 1 GiB.
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(ToSystem(handle), p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        size -= written;
    }
    return true;
}

void CloseHandle(std::int32_t handle) {
    // Neither 0 nor the -1 of a failed open reaches the system.
    if (handle > 0) ::CloseHandle(ToSystem(handle));
}

}  // namespace veldar::os
