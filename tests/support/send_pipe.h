// The sending settings the send tests give a pipe, on Linux and under wine.
#pragma once

#include "config/untQORNConfig.h"

namespace veldar::test {

inline void UseForSending(TVELDARItem& pipe, int threads) {
    pipe.UseSend = true;
    pipe.SendThreadCnt = threads;
    pipe.SendMobile = pipe.SendUnicome = pipe.SendTelecom = true;
    pipe.FetchCnt = 500;
    pipe.FetchSep = 60;
    pipe.SendId = "sender";
    pipe.XTBS = "mark";
    pipe.TimeOut = 10;
    pipe.SubCnt = 5;
}

}  // namespace veldar::test
