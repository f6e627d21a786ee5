// The exports linked in directly: what only the module's inside can show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/log_writer.h"
#include "host/module_state.h"
#include "os/lock.h"
#include "os/text.h"
#include "support/platform.h"
#include "vcl/message_box.h"
#include "veldar/exports.h"

namespace {

// Calls the exports inside the test's own process, so that state a host cannot see can be checked:
// the default log and the queue of lines to display. The first test passes host records to the
// exports that take one and watches which log becomes the default. The second loads the module
// without settings, adds pipes by hand and reads the warning a shortened list leaves in the queue.
// Both work on the same process-wide default log, so each sets it up itself and clears it at the
// end.
TEST(HostExports, FirstHostRecordGivesTheDefaultLog) {
    // a version check without a platform connection may want to show a box
    auto previous = veldar::vcl::SetMessageBoxHook(
        [](const veldar::vcl::BoxRequest&) { return veldar::vcl::BoxResult::Ok; });
    veldar::SetDefaultLog(nullptr);
    TLogWriter first{}, second{};
    THostContext noLog{}, a{}, b{};
    a.Log = &first;
    b.Log = &second;

    // Neither a null record nor one without a log may set the default.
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
    // Clearing the default before each call makes every export prove by itself that it takes the
    // first log; otherwise the first call would do it for all.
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

TEST(HostExports, APipeListLeftShortSaysSoOnceInTheLog) {
    TCriticalSection lock{};
    veldar::os::InitLock(&lock);
    TDisplayList shown{};
    shown.Lock = &lock;
    TLogWriter writer{};
    writer.DisplayQueue = &shown;
    // Set before the module loads, so that the count checked below also covers lines logged while
    // loading.
    veldar::SetDefaultLog(&writer);
    veldar::test::SetEnv("VELDAR_CONFIG_DIR", "/nonexistent/veldar");  // no file: no pipes
    veldar::host::ModuleLoad();
    veldar::TVELDAR& pipes = veldar::host::Pipes();
    pipes.Add().PipeName = "first";
    std::vector<char> buffer(VELDAR_PIPE_LIST_SIZE);
    GetVELDARPipe(buffer.data());
    EXPECT_EQ(std::string(buffer.data()), "0,first");
    // One short name fits, so neither loading without a file nor this list may have logged
    // anything.
    EXPECT_EQ(shown.Count, 0);

    // The name alone is as long as the whole buffer, so with its number, comma and NUL it cannot
    // fit. The list stops there, and the warning counts this pipe and the one after it: 2.
    pipes.Add().PipeName = std::string(VELDAR_PIPE_LIST_SIZE, 'x');
    pipes.Add().PipeName = "third";  // would fit, but follows one that did not
    GetVELDARPipe(buffer.data());
    EXPECT_EQ(std::string(buffer.data()), "0,first");
    ASSERT_EQ(shown.Count, 1);
    EXPECT_EQ(shown.Entries[0]->Color, VELDAR_COLOR_ERROR);
    // The queued text is in code page 936 and the expected literal in UTF-8, so it is converted
    // before the search.
    const std::string line = veldar::os::Cp936ToUtf8(shown.Entries[0]->Text);
    EXPECT_NE(line.find("岚禾汇讯通道列表超过8191字节，2个通道未列出"), std::string::npos) << line;

    // The module is unloaded while the writer and its queue still exist; both are given up
    // afterwards.
    veldar::host::ModuleUnload();
    veldar::test::UnsetEnv("VELDAR_CONFIG_DIR");
    veldar::SetDefaultLog(nullptr);
    // The test frees the queue's memory itself: each text before the entry that points to it, then
    // the array.
    for (int i = 0; i < shown.Count; ++i) {
        std::free(shown.Entries[i]->Text);
        std::free(shown.Entries[i]);
    }
    std::free(shown.Entries);
    veldar::os::DestroyLock(&lock);
}

}  // namespace
