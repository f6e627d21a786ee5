// The settings cipher for connection strings and the one-way code for
// passwords found in uplink messages. Both treat texts as bytes.
//
// VELDAR_CIPHER_KEY (environment): the cipher's key byte, decimal or 0x-hex,
// from 1 to 31. A control byte never occurs in a connection string and keeps
// every printable byte printable, so the enciphered text stays one ini line.
// Missing or any other value: the built-in key. Reading and writing a settings
// file must see the same key.
#pragma once

#include <cstdint>
#include <string>

namespace veldar {

class TEncrypt {
  public:
    TEncrypt() = delete;

    // Its own inverse for every text without the key byte whose last byte is
    // neither a blank nor the byte the key turns into the end substitute. The
    // result never ends with a blank, so an ini file keeps it whole.
    static std::string XorText(const std::string& text);
    // A connection string as the settings file stores it: XorText, without the
    // trailing blanks (they mean nothing in a connection string, and the
    // cipher would give one back as the end substitute), and with a first byte
    // that the key would turn into a blank written as the end substitute, as a
    // last one is (the ini reader drops a leading blank).
    static std::string EncipherConnStr(const std::string& plain);
    // The stored value read back. What earlier versions wrote reads as
    // before, but for a first byte that the key turned into the end
    // substitute (a lone lead byte, never the start of a connection string).
    static std::string DecipherConnStr(const std::string& stored);
    // Always 40 characters: a capital letter, then 39 characters from "0" to "a".
    static std::string EncodePassword(const std::string& password);
    // The key in use (the setting, else the built-in one).
    static std::uint8_t CipherKey();
};

}  // namespace veldar
