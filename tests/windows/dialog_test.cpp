// The channel settings dialog as the operator meets it in the DLL: a native
// dialog on wine's desktop, driven from a second thread by control ids, as a
// person would type and click; message boxes answered through the hook.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/platform.h"
#include "ui/dialog_fixture.h"
#include "ui/windows/dialog.h"
#include "ui/windows/frmQORNSet.h"
#include "veldar/exports.h"

namespace veldar::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ui::windows::TfrmQORNSet;
using Id = TfrmQORNSet::Id;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

BOOL CALLBACK FindDialog(HWND window, LPARAM out) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

// The dialog window of a thread, once it is shown.
HWND DialogOf(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(thread, &FindDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

class WindowsDialog : public DialogTest {
  protected:
    // Runs the dialog on this thread while `script` drives it from another;
    // true when it closed with OK. A script that leaves it open is ended by
    // a press on Cancel.
    bool Drive(ui::windows::Dialog& dialog, const std::function<void(HWND)>& script) {
        return Drive([&] { return dialog.Run(nullptr); }, script);
    }
    bool Drive(const std::function<bool()>& open, const std::function<void(HWND)>& script) {
        const DWORD self = GetCurrentThreadId();
        std::atomic<bool> scripted{false};
        std::jthread driver([&] {
            HWND window = nullptr;
            for (int i = 0; i < 1000 && !(window = DialogOf(self)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!window) return;
            script(window);
            scripted = true;
            if (IsWindow(window)) Click(window, IDCANCEL);
        });
        const bool ok = open();
        driver.join();
        EXPECT_TRUE(scripted) << "the dialog never appeared";
        return ok;
    }
    static void Click(HWND window, int id) { SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0); }
    static void Type(HWND window, int id, const wchar_t* text) { SetDlgItemTextW(window, id, text); }
    static std::wstring TextOf(HWND window, int id) {
        wchar_t text[512] = {};
        GetDlgItemTextW(window, id, text, 512);
        return text;
    }
    static bool CheckedOf(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
    static void SelectRow(HWND window, int row) {
        HWND list = GetDlgItem(window, Id::lbPipe);
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(Id::lbPipe, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
};

const char* const kTwoPipes =
    "[PipeSet0]\nPipeNO=1\nPipeName=one\nUseSend=1\nSendMobile=1\nUseLong=5\nVersion=1\nUseWarn=1\n"
    "SendThreadCnt=2\nFetchCnt=100\n"
    "[PipeSet1]\nPipeNO=3\nPipeName=三号\nVersion=0\nUseLong=0\n";

TEST_F(WindowsDialog, ShowsThePipesAndKeepsEditsAcrossTheList) {
    TVELDARConfig& config = Config(os::Utf8ToCp936(kTwoPipes));
    const std::string before = testing::ReadFile(IniPath());
    TfrmQORNSet form(Context(), config);
    const bool ok = Drive(form, [&](HWND w) {
        wchar_t caption[64] = {};
        GetWindowTextW(w, caption, 64);
        EXPECT_EQ(std::wstring(caption), L"岚禾汇讯通道配置");
        RECT client{};
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, 449);
        EXPECT_EQ(client.bottom, 672);

        EXPECT_EQ(SendDlgItemMessageW(w, Id::lbPipe, LB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(SendDlgItemMessageW(w, Id::lbPipe, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(TextOf(w, Id::edtPipeNO), L"1");
        EXPECT_EQ(TextOf(w, Id::edtPipeName), L"one");
        EXPECT_EQ(TextOf(w, Id::edtThreadCnt), L"2");
        EXPECT_EQ(TextOf(w, Id::edtFetchCnt), L"100");
        EXPECT_TRUE(CheckedOf(w, Id::rbVersion13) && !CheckedOf(w, Id::rbVersion10));
        EXPECT_TRUE(CheckedOf(w, Id::chkSLongM) && !CheckedOf(w, Id::chkSCommM));
        EXPECT_TRUE(CheckedOf(w, Id::chkSCommU) && CheckedOf(w, Id::chkSLongT));
        EXPECT_TRUE(CheckedOf(w, Id::sknchckbxUseWarn) && CheckedOf(w, Id::chkUseSend));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, Id::edtPipeNO)));

        // an edit, a click on the other pipe and back: the edit is kept
        Type(w, Id::edtPipeName, L"一号通道");
        Click(w, Id::chkSLongU);
        SelectRow(w, 1);
        EXPECT_EQ(TextOf(w, Id::edtPipeName), L"三号");
        EXPECT_TRUE(CheckedOf(w, Id::rbVersion10));
        SelectRow(w, 0);
        EXPECT_EQ(TextOf(w, Id::edtPipeName), L"一号通道");
        EXPECT_TRUE(CheckedOf(w, Id::chkSLongU) && !CheckedOf(w, Id::chkSCommU));

        // a new pipe takes the smallest free number and the defaults
        Click(w, Id::btnAdd);
        EXPECT_EQ(SendDlgItemMessageW(w, Id::lbPipe, LB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(TextOf(w, Id::edtPipeNO), L"2");
        EXPECT_EQ(TextOf(w, Id::edtFetchCnt), L"500");
    });
    EXPECT_FALSE(ok);
    // the working copies changed, the configuration did not
    EXPECT_EQ(form.Logic().Entry(0).PipeName, G("一号通道"));
    EXPECT_EQ(config.Pipes().Count(), 2);
    EXPECT_EQ(config.Pipes().Items(0).PipeName, "one");
    EXPECT_EQ(testing::ReadFile(IniPath()), before);
    EXPECT_THAT(TakeBoxes(), IsEmpty());
}

TEST_F(WindowsDialog, NumberFieldsTakeOnlyDigitsAndOkRefusesWhileTheServiceRuns) {
    TVELDARConfig& config = Config(os::Utf8ToCp936(kTwoPipes));
    Context()->ServiceRunning = 1;
    TfrmQORNSet form(Context(), config);
    const bool ok = Drive(form, [&](HWND w) {
        HWND queue = GetDlgItem(w, Id::edtQueueMax);
        Type(w, Id::edtQueueMax, L"");
        for (wchar_t key : {L'1', L'x', L'2', L'-', L'.', L'3'}) SendMessageW(queue, WM_CHAR, key, 0);
        EXPECT_EQ(TextOf(w, Id::edtQueueMax), L"12.3");
        // the name is free text
        Type(w, Id::edtPipeName, L"");
        SendMessageW(GetDlgItem(w, Id::edtPipeName), WM_CHAR, L'x', 0);
        EXPECT_EQ(TextOf(w, Id::edtPipeName), L"x");

        Click(w, IDOK);
        EXPECT_TRUE(IsWindowVisible(w));  // still open
    });
    EXPECT_FALSE(ok);
    EXPECT_THAT(TakeBoxes(), ElementsAre(std::string("警告|请在停止服务后再修改通道配置！")));
    EXPECT_EQ(config.Pipes().Items(0).QueueLength, 0);
}

// The host's call: VELDAR.dll opens the dialog on its own configuration,
// modal over the window the host names.
TEST_F(WindowsDialog, TheModuleOpensTheDialogOverTheHostWindow) {
    testing::WriteFile(dir_.File("QORN.ini"), os::Utf8ToCp936(kTwoPipes));
    SetEnv("VELDAR_CONFIG_DIR", dir_.Path());
    SharedLibrary module(VELDAR_MODULE_PATH);
    UnsetEnv("VELDAR_CONFIG_DIR");
    const auto set = module.Find<decltype(&VELDARSet)>("VELDARSet");
    ASSERT_NE(set, nullptr);
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    const std::string before = testing::ReadFile(IniPath());
    Drive(
        [&] {
            set(static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(host)), Context());
            return false;
        },
        [&](HWND w) {
            EXPECT_EQ(GetWindow(w, GW_OWNER), host);
            EXPECT_FALSE(IsWindowEnabled(host));  // modal over it
            EXPECT_EQ(TextOf(w, Id::edtPipeName), L"one");
            EXPECT_EQ(SendDlgItemMessageW(w, Id::lbPipe, LB_GETCOUNT, 0, 0), 2);
            Type(w, Id::edtPipeName, L"changed");
        });
    EXPECT_TRUE(IsWindowEnabled(host));
    DestroyWindow(host);
    EXPECT_EQ(testing::ReadFile(IniPath()), before);
    EXPECT_EQ(records_->Display()->Count, 0);  // nothing logged
}

// OK on the stand: the pipes saved to QORN.ini, through wine's odbc32.
TEST_F(WindowsDialog, OkSavesThePipes) {
    if (!std::filesystem::exists(Env("ODBCSYSINI_FILE")))
        GTEST_SKIP() << "no 32-bit MariaDB ODBC driver (scripts/build-dll unpacks it)";
    settings_.platformConnection =
        "Provider=MSDAORA.1;Driver={MariaDB Unicode};Server=localhost;Socket=" + Env("VELDAR_STAND_SOCKET") +
        ";Database=" + Env("VELDAR_WINDOWS_DIALOG_DB") + ";User=veldar;Password=veldar;CHARSET=gbk";
    Context();
    records_->OpenPlatform();
    TVELDARConfig& config = Config(os::Utf8ToCp936(kTwoPipes));
    TfrmQORNSet form(Context(), config);
    const bool ok = Drive(form, [&](HWND w) {
        Type(w, Id::edtPipeName, L"一号通道");
        Type(w, Id::edtMonthMax, L"900");
        Click(w, Id::chkUseReceive);
        Click(w, IDOK);
    });
    EXPECT_TRUE(ok);
    EXPECT_THAT(TakeBoxes(), IsEmpty());
    TVELDARConfig reread(IniPath());
    ASSERT_EQ(reread.Pipes().Count(), 2);
    EXPECT_EQ(reread.Pipes().Items(0).PipeName, G("一号通道"));
    EXPECT_EQ(reread.Pipes().Items(0).MonthMax, 900);
    EXPECT_TRUE(reread.Pipes().Items(0).UseReceive);
    EXPECT_EQ(reread.Pipes().Items(1).PipeName, G("三号"));
}

}  // namespace
}  // namespace veldar::test
