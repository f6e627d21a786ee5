/*
 * Looks at, reads and replaces whole files through POSIX calls. The functions take a path in the
 * module's encoding and convert it with SystemPath before the system sees it, while error texts
 * keep the module's form. LookAt and ReadAll report failure through their results; ReplaceAll
 * throws. A replacement is written in full to a temporary file beside the target and then renamed
 * over it, so a reader meets the old contents or the new.
 */
#include "os/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "os/paths.h"

namespace veldar::os::file_store {
namespace {

// Reads errno, so call it before anything else can change that value.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

Look LookAt(const std::string& path) {
    struct stat st {};
    if (::stat(SystemPath(path).c_str(), &st) != 0) {
        // A missing file is an ordinary answer, not an error, and yields a default Look.
        if (errno == ENOENT) return {};
        return {State::Unreadable, {}, SystemError("cannot stat", path)};
    }
    Identity id;
    id.volume = st.st_dev;
    id.file = st.st_ino;
    id.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one count: 5 s and 20 ns give 5000000020.
    id.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return {State::Present, id, {}};
}

bool ReadAll(const std::string& path, std::string& data, std::string& error) {
    std::ifstream in(SystemPath(path), std::ios::binary);
    if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        error = SystemError("cannot read", path);
        data.clear();
        return false;
    }
    return true;
}

void ReplaceAll(const std::string& modulePath, const std::string& data) {
    const std::string path = SystemPath(modulePath);
    const std::size_t slash = path.rfind('/');
    // "conf/a.ini" splits into "conf" and "a.ini", with the temporary ".a.ini.XXXXXX" in "conf";
    // "a.ini" alone uses ".", and "/a.ini" uses "/".
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + base + ".XXXXXX";
    // mkstemp overwrites the X's in `temp` itself, which therefore names the real file from here
    // on.
    const int fd = ::mkstemp(temp.data());  // created with mode 0600
    if (fd < 0) throw std::runtime_error(SystemError("cannot create a file beside", modulePath));
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
        } else {
            written += static_cast<std::size_t>(n);
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (ok) ok = ::fsync(fd) == 0;
    // close may change errno, so the write or fsync error is kept first.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = ok ? errno : savedErrno;
        ::unlink(temp.c_str());
        // unlink may have changed errno, which SystemError is about to read.
        errno = e;
        throw std::runtime_error(SystemError("cannot write", modulePath));
    }
    // Syncing the folder makes the rename itself durable; the new file is already in place, so a
    // failure here is not reported.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace veldar::os::file_store
