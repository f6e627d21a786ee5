// Settings files in the Windows ini format, read and written with the rules the
// Windows profile functions follow: section and key names compared without
// regard to ASCII case (double-byte characters of code page 936 are never
// folded), surrounding blanks of names and values dropped, the first of
// duplicate keys or sections wins, one pair of enclosing quotes (single or
// double) is dropped from a value read, and everything not written stays as it
// was. A value is written as it is, except one that reading would change (its
// own enclosing quotes, a blank at either end): it goes inside one more pair of
// quotes, so that it reads back unchanged. Values are raw bytes; no conversion
// of any kind.
//
// Every read looks at the file as it is on disk now. Every write replaces the
// whole file through a temporary file in the same folder, synced before the
// rename, so a reader sees the old or the new file and never a half-written one;
// the file is left readable and writable by its owner only. A write that cannot
// reach the disk throws std::runtime_error; names or values that the format
// cannot hold (line breaks, a key with "=") throw std::invalid_argument.
// One object must not be used by two threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veldar::os {

// One section as it stood in the file when read: its name as written and its
// own keys (the first of duplicate keys wins), read with the file's rules.
class IniSection {
  public:
    const std::string& Name() const { return name_; }
    std::string ReadString(const std::string& key, const std::string& def) const;
    std::int32_t ReadInteger(const std::string& key, std::int32_t def) const;
    bool ReadBool(const std::string& key, bool def) const;

  private:
    friend class IniFile;
    std::string name_;
    std::unordered_map<std::string, std::string> values_;  // by folded key
};

// A section to write: its name and its keys with their values, in order.
struct IniSectionText {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};

class IniFile {
  public:
    explicit IniFile(std::string path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& FileName() const { return path_; }

    // Names of all sections in file order, duplicates included.
    std::vector<std::string> ReadSections() const;
    // Every section in file order, duplicates each with its own keys: one
    // reading of the file, in time linear in its length.
    std::vector<IniSection> ReadAllSections() const;
    bool SectionExists(const std::string& section) const;

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // Decimal, or hexadecimal after "0x"; anything else gives def.
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
    // Any readable integer other than 0 is true.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    // Removes every section of that name with all its lines.
    void EraseSection(const std::string& section);
    // Removes every section whose name `drop` accepts and appends `sections`
    // at the end: one replacement of the file, in time linear in its length.
    void ReplaceSections(const std::function<bool(const std::string&)>& drop,
                         const std::vector<IniSectionText>& sections);

    // Holds the writes made while it lives in memory, so that a series of them
    // replaces the file once. Commit() writes them; without it they are dropped.
    class Update {
      public:
        explicit Update(IniFile& file);
        ~Update();
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;
        void Commit();

      private:
        IniFile& file_;
        bool done_ = false;
    };

    struct Content;

  private:
    Content& Current(bool forWrite) const;
    void Store();

    std::string path_;
    std::unique_ptr<Content> content_;
    bool holding_ = false;
};

}  // namespace veldar::os
