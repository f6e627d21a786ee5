/*
 * Tests one carrier's bit in a mask laid out as LongBits builds it.
 */
#include "common/mobile_mgr.h"

namespace veldar {

bool TMobileMgr::HasLongBit(std::uint8_t bits, Carrier carrier) {
    const auto code = static_cast<unsigned>(carrier);
    if (code > static_cast<unsigned>(Carrier::Other)) return false;
    // Code 2 tests mask 4, so bits 5 answers true.
    return (bits & (1u << code)) != 0;
}

}  // namespace veldar
