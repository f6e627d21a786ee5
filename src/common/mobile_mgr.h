// The per-carrier long-message bits of a pipe's UseLong setting.
#pragma once

#include <cstdint>

#include "common/codes.h"

namespace veldar {

class TMobileMgr {
  public:
    TMobileMgr() = delete;

    // 1 for China Mobile, 2 for China Unicom, 4 for China Telecom.
    static std::uint8_t LongBits(bool mobile, bool unicom, bool telecom) {
        return static_cast<std::uint8_t>((mobile ? 1 : 0) | (unicom ? 2 : 0) | (telecom ? 4 : 0));
    }
    // False for a code outside the carriers.
    static bool HasLongBit(std::uint8_t bits, Carrier carrier);
};

}  // namespace veldar
