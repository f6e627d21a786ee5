// The exports linked in directly: what only the module's inside can show.
#include <gtest/gtest.h>

#include "common/log_writer.h"
#include "vcl/message_box.h"
#include "veldar/exports.h"

namespace {

TEST(HostExports, FirstHostRecordGivesTheDefaultLog) {
    // a version check without a platform connection may want to show a box
    auto previous = veldar::vcl::SetMessageBoxHook(
        [](const veldar::vcl::BoxRequest&) { return veldar::vcl::BoxResult::Ok; });
    veldar::SetDefaultLog(nullptr);
    TLogWriter first{}, second{};
    THostContext noLog{}, a{}, b{};
    a.Log = &first;
    b.Log = &second;

    StartVELDARReceiveThread(nullptr);
    StartVELDARSendThread(&noLog);
    EXPECT_EQ(veldar::DefaultLog(), nullptr);

    using Call = void (*)(THostContext*);
    const Call calls[] = {
        [](THostContext* c) { StartVELDARSendThread(c); },
        [](THostContext* c) { StartVELDARReceiveThread(c); },
        [](THostContext* c) { CheckVELDARVersion(7, c); },
        [](THostContext* c) { VELDARSet(7, c); },
    };
    for (Call call : calls) {
        veldar::SetDefaultLog(nullptr);
        call(&a);
        EXPECT_EQ(veldar::DefaultLog(), &first);
        call(&b);  // later records leave it where the first one put it
        EXPECT_EQ(veldar::DefaultLog(), &first);
    }
    veldar::SetDefaultLog(nullptr);
    veldar::vcl::SetMessageBoxHook(previous);
}

}  // namespace
