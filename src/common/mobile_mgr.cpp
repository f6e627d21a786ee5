#include "common/mobile_mgr.h"

namespace veldar {

bool TMobileMgr::HasLongBit(std::uint8_t bits, int carrier) {
    if (carrier < 0 || carrier > 3) return false;
    return (bits & (1u << carrier)) != 0;
}

}  // namespace veldar
