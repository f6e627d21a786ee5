/*
 * Looks at, reads and replaces whole files through the wide Windows calls. Paths are converted
 * with Wide, and failures carry the system's message for the error code. LookAt and ReadAll return
 * their failures, while ReplaceAll throws. ReplaceAll asks CreateTemporary for a new file beside
 * the target, with access set by OwnerOnly, then writes, flushes, closes and moves it over the
 * target. That order matters, because the temporary file is opened without sharing.
 */
#include <windows.h>
// after windows.h
#include <sddl.h>

#include <atomic>
#include <stdexcept>

#include "os/file_store.h"
#include "os/windows/wide.h"

namespace veldar::os::file_store {
namespace {

using windows::SystemError;
using windows::Wide;

// Owns one file handle. INVALID_HANDLE_VALUE marks the empty state because that, not null, is what
// CreateFileW returns on failure.
class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (Valid()) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return h_; }
    void Close() {
        if (Valid()) CloseHandle(h_);
        // Marks the handle as gone so the destructor does not close it a second time.
        h_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE h_;
};

std::int64_t Ticks(const FILETIME& t) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// The SID of the user this process runs as, "S-1-5-...", or empty.
std::wstring ProcessUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    // This first call has no buffer and is expected to fail; it serves to learn the size.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // Raw storage for a TOKEN_USER whose Sid pointer leads back into this same buffer, so it must
    // live until the SID has been turned into text.
    std::string buffer(size, '\0');
    std::wstring text;
    wchar_t* sid = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

// Full access for this process's user and the system, nobody else; nothing
// inherited. (The user is named: wine keeps no "owner rights" entry.)
class OwnerOnly {
  public:
    OwnerOnly() {
        const std::wstring user = ProcessUser();
        if (user.empty()) return;
        // "P" shuts out entries inherited from the folder, and each "A" entry grants full access
        // ("FA"), one to the user's SID and one to the system ("SY").
        const std::wstring sddl = L"D:P(A;;FA;;;" + user + L")(A;;FA;;;SY)";
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_,
                                                                  nullptr))
            descriptor_ = nullptr;
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = descriptor_;
        attributes_.bInheritHandle = FALSE;
    }
    ~OwnerOnly() {
        if (descriptor_) LocalFree(descriptor_);
    }
    // A copy would free the same descriptor twice.
    OwnerOnly(const OwnerOnly&) = delete;
    OwnerOnly& operator=(const OwnerOnly&) = delete;
    SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }

  private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// Shared by all threads of the process, so two simultaneous replacements get different numbers;
// the process id in the name separates processes.
std::atomic<unsigned> tempCounter{0};

// A new file named after `stem`, not there before; its name goes to `name`.
HANDLE CreateTemporary(const std::wstring& stem, OwnerOnly& access, std::wstring& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For the stem "conf\.a.ini", process 1234 and counter 0 the name is
        // "conf\.a.ini.1234.0.tmp".
        name = stem + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(tempCounter++) +
               L".tmp";
        // CREATE_NEW makes the check and the creation one step, so an existing file is never
        // opened or cut short.
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, access.Attributes(), CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        // Just a name already taken is worth another try; other errors go straight back, with
        // GetLastError still set for the caller.
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

Look LookAt(const std::string& path) {
    // Asks for attributes alone and shares everything, so other users of the file are not
    // disturbed. The backup flag is what lets a directory be opened too.
    Handle file(CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        return {State::Unreadable, {}, SystemError("cannot look at", path, code)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info))
        return {State::Unreadable, {}, SystemError("cannot look at", path, GetLastError())};
    Identity id;
    id.volume = info.dwVolumeSerialNumber;
    id.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id.modified = Ticks(info.ftLastWriteTime);
    // This is the creation time, which stays the same when the file is written in place;
    // `modified` and `size` follow such writes.
    id.changed = Ticks(info.ftCreationTime);
    return {State::Present, id, {}};
}

bool ReadAll(const std::string& path, std::string& data, std::string& error) {
    // Cleared first, since the loop appends and a failed open must not leave old contents behind.
    data.clear();
    Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        error = SystemError("cannot read", path, GetLastError());
        return false;
    }
    char buffer[8192];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) {
            error = SystemError("cannot read", path, GetLastError());
            data.clear();
            return false;
        }
        // A successful read of zero bytes is the end of the file, so an empty file returns true
        // with empty `data`.
        if (n == 0) return true;
        data.append(buffer, n);
    }
}

void ReplaceAll(const std::string& path, const std::string& data) {
    const std::wstring target = Wide(path);
    const std::size_t slash = target.find_last_of(L"\\/");
    // The folder keeps its separator; a bare name leaves it empty and the temporary file goes to
    // the current directory.
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    const std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
    OwnerOnly access;
    std::wstring temp;
    Handle file(CreateTemporary(folder + L"." + base, access, temp));
    if (!file.Valid())
        throw std::runtime_error(SystemError("cannot create a file beside", path, GetLastError()));
    bool ok = true;
    std::size_t written = 0;
    while (ok && written < data.size()) {
        const std::size_t left = data.size() - written;
        // WriteFile takes a 32-bit length, so large data goes out in pieces of at most 1 GiB: 2.5
        // GiB needs at least three writes.
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD n = 0;
        // A write that succeeds with no progress counts as failure, or the loop would never end.
        ok = WriteFile(file.Get(), data.data() + written, chunk, &n, nullptr) && n > 0;
        written += n;
    }
    // Contents go to disk before the file takes over the target's name.
    if (ok) ok = FlushFileBuffers(file.Get()) != 0;
    // Taken before Close, which may change the last error.
    DWORD code = ok ? 0 : GetLastError();
    // The handle shares nothing, so the move would fail while it is open.
    file.Close();
    if (ok) {
        // Write-through makes the call return after the move has reached the disk.
        ok = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
             0;
        if (!ok) code = GetLastError();
    }
    if (!ok) {
        // The target has not been replaced at this point; the leftover temporary file goes.
        DeleteFileW(temp.c_str());
        throw std::runtime_error(SystemError("cannot write", path, code));
    }
}

}  // namespace veldar::os::file_store
