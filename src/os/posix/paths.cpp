/*
 * Carries the module's path and log-file operations to POSIX. Paths arrive in code page 936 and
 * pass through SystemPath on their way to the system; those the system supplies come back through
 * PathFromSystem. Both depend on one cached look at the locale's character set. The log functions
 * share a plain file descriptor: OpenAppendExclusive yields it, WriteHandle uses it, and
 * CloseHandle ends both it and its lock.
 */
#include "os/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "os/ascii.h"
#include "os/text.h"

namespace veldar::os {
namespace {

// Read once from the environment, without touching the host's own locale.
bool FileSystemIsCp936() {
    static const bool cp936 = [] {
        locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        // With no usable locale, paths are treated as UTF-8.
        if (locale == static_cast<locale_t>(0)) return false;
        // The text belongs to the locale object, so it is copied before that is freed.
        const std::string charset = UpperAscii(::nl_langinfo_l(CODESET, locale));
        ::freelocale(locale);
        return charset == "GBK" || charset == "GB2312" || charset == "GB18030" || charset == "CP936" ||
               charset == "EUC-CN";
    }();
    return cp936;
}

}  // namespace

std::string SystemPath(const std::string& path) {
    // ASCII has the same bytes in both encodings and needs no conversion.
    if (IsAscii(path) || FileSystemIsCp936()) return path;
    return Cp936ToUtf8(path);
}

std::string PathFromSystem(const std::string& systemPath) {
    if (IsAscii(systemPath) || FileSystemIsCp936()) return systemPath;
    return Utf8ToCp936(systemPath);
}

std::string EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value ? PathFromSystem(value) : std::string();
}

std::string HostExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::string dir = PathFromSystem(exe.parent_path().string());
    // "/opt/app/host" gives "/opt/app/"; a program in the root already has its "/".
    if (dir.empty() || dir.back() != kPathSeparator) dir.push_back(kPathSeparator);
    return dir;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(SystemPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(SystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(SystemPath(path), ec);
    // The final state decides, not `ec`: a directory that was there already counts as success.
    return DirectoryExists(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
    // On POSIX an existing file at `to` is replaced.
    return std::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0;
}

std::int32_t OpenAppendExclusive(const std::string& path) {
    // O_CLOEXEC keeps the descriptor, and the lock tied to it, out of programs the host starts.
    int fd = ::open(SystemPath(path).c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    // The lock is refused at once instead of waited for, even when the same process holds it
    // through another open. It is advisory: programs that do not ask for it can still read the
    // file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteHandle(std::int32_t handle, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(handle, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take just part of the data; with 10 bytes asked and 4 taken, the next turn
        // sends the other 6.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void CloseHandle(std::int32_t handle) {
    if (handle >= 0) ::close(handle);
}

}  // namespace veldar::os
