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

constexpr char kPathSeparator = '/';

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);

// Opens for reading and writing, not shared, creating when missing and keeping
// the content; writes go to the end. Returns the handle, or -1.
std::int32_t OpenAppendExclusive(const std::string& path);
// Writes all bytes; false when the write failed.
bool WriteHandle(std::int32_t handle, const void* data, std::size_t size);
void CloseHandle(std::int32_t handle);

}  // namespace veldar::os
