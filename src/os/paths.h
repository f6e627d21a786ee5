// Files and folders as the module needs them: the host executable's folder,
// existence tests, folder creation, renames, and raw file handles for the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veldar::os {

// Every path here is a text of the module's (code page 936).

// Folder of the running executable (the host, not this library), with a
// trailing separator; empty when it cannot be found.
std::string HostExecutableDir();

#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// `folder` and `name` with one separator between them. A trailing separator
// of `folder` ('/', or on Windows also '\\') counts only as a character of
// its own, never as the trail byte of a double-byte character.
std::string JoinPath(const std::string& folder, const std::string& name);

// The value of the environment variable `name` as a path of the module's;
// empty when it is unset.
std::string EnvironmentPath(const char* name);

#if !defined(_WIN32)
// A path of the module's (code page 936) in the file system's encoding, as
// the system's calls take it, and back; the Windows side hands its paths to
// the wide calls instead. The file system's encoding is the locale's
// character set (LC_ALL, LC_CTYPE, LANG) when that is one of code page 936's
// family (GBK, GB2312, GB18030), else UTF-8. ASCII passes unchanged.
std::string SystemPath(const std::string& path);
std::string PathFromSystem(const std::string& systemPath);
#endif

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);

// Opens for writing with no other writer (readers may look), creating when
// missing and keeping the content; writes go to the end. Returns the handle,
// or -1 (also when another writer holds the file).
std::int32_t OpenAppendExclusive(const std::string& path);
// Writes all bytes; false when the write failed.
bool WriteHandle(std::int32_t handle, const void* data, std::size_t size);
void CloseHandle(std::int32_t handle);

}  // namespace veldar::os
