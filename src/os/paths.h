// Files and folders as the module needs them: the host executable's folder,
// existence tests, folder creation, renames, and raw file handles for the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veldar::os {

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
