// The channel settings dialog as the operator meets it in the DLL: a native
// dialog on wine's desktop, driven from a second thread by control ids, as a
// person would type and click; message boxes answered through the hook. The
// module's own boxes meet real clicks, and each dialog is saved as a picture.
#include <windows.h>

#include <commctrl.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "os/paths.h"
#include "os/windows/wide.h"
#include "support/platform.h"
#include "ui/dialog_fixture.h"
#include "ui/windows/dialog.h"
#include "ui/windows/frmDataLink.h"
#include "ui/windows/frmQORNSet.h"
#include "ui/windows/frmWarnSet.h"
#include "vcl/application.h"
#include "veldar/exports.h"

namespace veldar::test {
namespace {

using os::windows::Wide;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ui::TDataLinkForm;
using ui::TWarnSetForm;
using ui::windows::TfrmDataLink;
using ui::windows::TfrmQORNSet;
using ui::windows::TWarnfrm;
using Id = TfrmQORNSet::Id;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// The dialog windows a thread shows, the one in front first.
std::vector<HWND> DialogsOf(DWORD thread) {
    std::vector<HWND> shown;
    EnumThreadWindows(thread, &CollectDialog, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

// A dialog window of a thread (other than `except`), waited for until it is shown.
HWND WaitForDialog(DWORD thread, HWND except = nullptr) {
    for (int i = 0; i < 1000; ++i) {
        for (HWND shown : DialogsOf(thread))
            if (shown != except) return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// A real mouse click at a point of the screen.
void MouseClick(POINT at, DWORD down, DWORD up) {
    INPUT click[3] = {};
    click[0].type = click[1].type = click[2].type = INPUT_MOUSE;
    click[0].mi.dx = at.x * 65535 / GetSystemMetrics(SM_CXSCREEN);
    click[0].mi.dy = at.y * 65535 / GetSystemMetrics(SM_CYSCREEN);
    click[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    click[1].mi.dwFlags = down;
    click[2].mi.dwFlags = up;
    SendInput(3, click, sizeof(INPUT));
}

// A left click at the centre of `area` (client coordinates of `window`),
// through the system's input queue as a person's click arrives: it reaches
// whatever window is there and accepts it.
void ClickAt(HWND window, RECT area) {
    POINT at{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ClientToScreen(window, &at);
    MouseClick(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

void ClickOn(HWND control) {
    RECT area{};
    GetClientRect(control, &area);
    ClickAt(control, area);
}

// Waits until `done` holds, at most five seconds.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// A window as the X server shows it, saved as a PNG file.
HRESULT SavePicture(HWND window, const std::filesystem::path& file) {
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const UINT stride = (static_cast<UINT>(width) * 3 + 3) & ~3u;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    using Microsoft::WRL::ComPtr;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> picture;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    HRESULT hr =
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(file.wstring().c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&picture, nullptr);
    if (SUCCEEDED(hr)) hr = picture->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = picture->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
    if (SUCCEEDED(hr)) hr = picture->SetPixelFormat(&format);
    if (SUCCEEDED(hr) && format != GUID_WICPixelFormat24bppBGR) hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = picture->WritePixels(static_cast<UINT>(height), stride, stride * static_cast<UINT>(height),
                                  static_cast<BYTE*>(bits));
    if (SUCCEEDED(hr)) hr = picture->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    picture.Reset();
    encoder.Reset();
    stream.Reset();
    factory.Reset();
    CoUninitialize();
    DeleteObject(bitmap);
    return hr;
}

const char* const kTwoPipes =
    "[PipeSet0]\nPipeNO=1\nPipeName=one\nUseSend=1\nSendMobile=1\nUseLong=5\nVersion=1\nUseWarn=1\n"
    "SendThreadCnt=2\nFetchCnt=100\n"
    "[PipeSet1]\nPipeNO=3\nPipeName=三号\nVersion=0\nUseLong=0\n";

class WindowsDialog : public DialogTest {
  protected:
    // Runs the dialog on this thread while `script` drives it from another;
    // true when it closed with OK. A script that leaves it open is ended by
    // a press on Cancel.
    bool Drive(ui::windows::Dialog& dialog, const std::function<void(HWND)>& script) {
        return Drive([&] { return dialog.Run(nullptr); }, script);
    }
    bool Drive(const std::function<bool()>& open, const std::function<void(HWND)>& script) {
        self_ = GetCurrentThreadId();
        const DWORD self = self_;
        std::atomic<bool> scripted{false};
        std::jthread driver([&] {
            HWND window = WaitForDialog(self);
            if (!window) return;
            // a real click goes where the X server shows windows: until the
            // dialog is in front it may land on what it hides
            Eventually([&] { return GetForegroundWindow() == window; });
            Settle(window);
            script(window);
            scripted = true;
            // a dialog the script ended is hidden at once but destroyed only
            // when its loop sees the end: Cancel then would undo an OK
            if (IsWindow(window) && IsWindowVisible(window)) Click(window, IDCANCEL);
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
    // The ticks of the warning dialog's pipe list.
    static std::vector<bool> Ticks(HWND window) {
        HWND list = GetDlgItem(window, TWarnSetForm::lbSendPipe);
        std::vector<bool> out;
        for (int i = 0; i < ListView_GetItemCount(list); ++i)
            out.push_back(ListView_GetCheckState(list, i) != 0);
        return out;
    }
    DWORD self_ = 0;  // the thread the dialogs run on

    // VELDAR.dll loaded as the host loads it, on a QORN.ini of two pipes.
    std::unique_ptr<SharedLibrary> LoadModule() {
        testing::WriteFile(dir_.File("QORN.ini"), os::Utf8ToCp936(kTwoPipes));
        SetEnv("VELDAR_CONFIG_DIR", dir_.Path());
        auto module = std::make_unique<SharedLibrary>(VELDAR_MODULE_PATH);
        UnsetEnv("VELDAR_CONFIG_DIR");
        return module;
    }

    // VELDARSet of the DLL so loaded, over a host window of this thread,
    // while `script` drives the dialog; the host window is enabled again
    // afterwards.
    void DriveModuleSettings(const std::function<void(HWND host, HWND dialog)>& script) {
        const auto module = LoadModule();
        const auto set = module->Find<decltype(&VELDARSet)>("VELDARSet");
        ASSERT_NE(set, nullptr);
        HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                    nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        Drive(
            [&] {
                set(static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(host)), Context());
                return false;
            },
            [&](HWND dialog) { script(host, dialog); });
        EXPECT_TRUE(IsWindowEnabled(host));
        DestroyWindow(host);
    }

    // Real key strokes, as the keyboard gives them to the active window;
    // returns once the dialog's thread has taken them.
    void Press(HWND window, WORD key, bool shift = false) {
        std::vector<INPUT> strokes;
        auto stroke = [&](WORD k, bool up) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = k;
            in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            strokes.push_back(in);
        };
        if (shift) stroke(VK_SHIFT, false);
        stroke(key, false);
        stroke(key, true);
        if (shift) stroke(VK_SHIFT, true);
        SetForegroundWindow(window);
        SendInput(static_cast<UINT>(strokes.size()), strokes.data(), sizeof(INPUT));
        Settle(window);
    }
    static void Settle(HWND window) {
        for (int i = 0; i < 5 && IsWindow(window); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 1000, &ignored);
        }
    }
    // The control that has the keyboard focus on the dialogs' thread.
    int FocusedId() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(self_, &info);
        HWND focus = info.hwndFocus;
        // a combo box's line is a window of its own inside it
        if (focus && GetParent(focus) && GetParent(GetParent(focus)) && GetDlgCtrlID(focus) == 1001)
            focus = GetParent(focus);
        return focus ? GetDlgCtrlID(focus) : 0;
    }
    void Focus(HWND window, int id) {
        PostMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, id)), TRUE);
        Settle(window);
    }
    // Tab from the first stop round to it again, and Shift+Tab back.
    void ExpectTabCycle(HWND window, const std::vector<ui::Control>& controls) {
        const std::vector<const ui::Control*> stops = TabStops(
            controls, [&](const ui::Control& c) { return CheckedOf(window, c.id); },
            [&](const ui::Control& c) { return IsWindowEnabled(GetDlgItem(window, c.id)) != FALSE; });
        ASSERT_FALSE(stops.empty());
        Focus(window, stops.front()->id);
        ASSERT_EQ(FocusedId(), stops.front()->id);
        for (std::size_t i = 1; i <= stops.size(); ++i) {
            Press(window, VK_TAB);
            EXPECT_EQ(FocusedId(), stops[i % stops.size()]->id)
                << "Tab " << i << " to " << stops[i % stops.size()]->name;
        }
        for (std::size_t i = stops.size(); i-- > 0;) {
            Press(window, VK_TAB, true);
            EXPECT_EQ(FocusedId(), stops[i]->id) << "Shift+Tab to " << stops[i]->name;
        }
    }
    static void SelectRow(HWND window, int row) {
        HWND list = GetDlgItem(window, Id::lbPipe);
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(Id::lbPipe, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
};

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

TEST_F(WindowsDialog, TheWarningDialogTicksPipesAndWritesTheRecordOnOk) {
    ui::TWarnSetLogic logic({" 130 ", "text", "3,2;"}, {{3, "1,t1;2,t2"}, {5, G("4,四号")}});
    TWarnfrm form(logic);
    const bool ok = Drive(form, [&](HWND w) {
        wchar_t caption[64] = {};
        GetWindowTextW(w, caption, 64);
        EXPECT_EQ(std::wstring(caption), L"堵塞提醒短信设置");
        EXPECT_EQ(TextOf(w, TWarnSetForm::edtphone), L"130");
        EXPECT_EQ(TextOf(w, TWarnSetForm::redtcontext), L"text");
        HWND list = GetDlgItem(w, TWarnSetForm::lbSendPipe);
        wchar_t name[32] = {};
        LVITEMW item{};
        item.pszText = name;
        item.cchTextMax = 32;
        SendMessageW(list, LVM_GETITEMTEXTW, 3, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(name), L"四号");
        EXPECT_EQ(Ticks(w), (std::vector<bool>{false, false, true, false}));

        // a tick goes through the logic: "所有通道" and single pipes exclude each other
        ListView_SetCheckState(list, 3, TRUE);
        EXPECT_EQ(Ticks(w), (std::vector<bool>{false, false, true, true}));
        ListView_SetCheckState(list, 0, TRUE);
        EXPECT_EQ(Ticks(w), (std::vector<bool>{true, false, false, false}));
        ListView_SetCheckState(list, 1, TRUE);
        EXPECT_EQ(Ticks(w), (std::vector<bool>{false, true, false, false}));

        Type(w, TWarnSetForm::edtphone, L" 13012340001 ");
        Type(w, TWarnSetForm::redtcontext, L"堵了\r\n");
        SendDlgItemMessageW(w, TWarnSetForm::redtcontext, EM_SETSEL, 2, 2);
        // the content menu's first item, as the menu sends it
        SendMessageW(w, WM_COMMAND, MAKEWPARAM(TWarnSetForm::c1, 0), 0);
        EXPECT_EQ(TextOf(w, TWarnSetForm::redtcontext), L"堵了<c_time>\r\n");

        // the buttons keep to the corner of a larger form
        RECT before{}, after{}, frame{};
        GetWindowRect(GetDlgItem(w, IDOK), &before);
        GetWindowRect(w, &frame);
        SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 50,
                     SWP_NOMOVE | SWP_NOZORDER);
        GetWindowRect(GetDlgItem(w, IDOK), &after);
        EXPECT_EQ(after.left - before.left, 100);
        EXPECT_EQ(after.top - before.top, 50);
        Click(w, IDOK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(logic.WarnSet().Phones, "13012340001");
    EXPECT_EQ(logic.WarnSet().Content, G("堵了<c_time>"));
    EXPECT_EQ(logic.WarnSet().Pipe, "3,1;");
}

// The channel dialog's button opens it over itself, for the shown pipe.
TEST_F(WindowsDialog, TheWarningButtonEditsTheShownPipesWarning) {
    TVELDARConfig& config = Config(os::Utf8ToCp936(kTwoPipes));
    TfrmQORNSet form(Context(), config);
    Drive(form, [&](HWND w) {
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(w, Id::btnsetwarn)));
        // the click returns once the warning dialog has closed: it is posted
        PostMessageW(GetDlgItem(w, Id::btnsetwarn), BM_CLICK, 0, 0);
        HWND warn = WaitForDialog(self_, w);
        ASSERT_NE(warn, nullptr);
        EXPECT_EQ(GetWindow(warn, GW_OWNER), w);
        EXPECT_EQ(Ticks(warn), std::vector<bool>{true});  // "所有通道" only: no other channel in use
        Type(warn, TWarnSetForm::edtphone, L"13012340001");
        Type(warn, TWarnSetForm::redtcontext, L"");
        Click(warn, IDOK);
        for (int i = 0; i < 500 && IsWindow(warn); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

        // unticked, the warning cannot be edited
        Click(w, Id::sknchckbxUseWarn);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, Id::btnsetwarn)));
    });
    EXPECT_EQ(form.Logic().Entry(0).JamWarnPhone, "13012340001");
    EXPECT_EQ(form.Logic().Entry(0).JamWarnContext, G("提醒：岚禾汇讯通道阻塞！"));
    EXPECT_FALSE(form.Logic().Fields().UseWarn);
}

// The host's call: VELDAR.dll opens the dialog on its own configuration,
// modal over the window the host names.
TEST_F(WindowsDialog, TheModuleOpensTheDialogOverTheHostWindow) {
    DriveModuleSettings([&](HWND host, HWND w) {
        EXPECT_EQ(GetWindow(w, GW_OWNER), host);
        EXPECT_FALSE(IsWindowEnabled(host));  // modal over it
        EXPECT_EQ(TextOf(w, Id::edtPipeName), L"one");
        EXPECT_EQ(SendDlgItemMessageW(w, Id::lbPipe, LB_GETCOUNT, 0, 0), 2);
        Type(w, Id::edtPipeName, L"changed");
    });
    EXPECT_EQ(testing::ReadFile(IniPath()), os::Utf8ToCp936(kTwoPipes));
    EXPECT_EQ(records_->Display()->Count, 0);  // nothing logged
}

// A question of the dialog as a person meets it: the module's own box and
// real clicks. While it is open the dialog behind takes no click; its answer
// deletes the pipe it named.
TEST_F(WindowsDialog, TheDeleteQuestionIsModalOverTheDialog) {
    DriveModuleSettings([&](HWND, HWND w) {
        HWND list = GetDlgItem(w, Id::lbPipe);
        ClickOn(GetDlgItem(w, Id::btnDel));
        HWND box = WaitForDialog(self_, w);
        ASSERT_NE(box, nullptr);
        wchar_t caption[16] = {};
        GetWindowTextW(box, caption, 16);
        EXPECT_EQ(std::wstring(caption), L"提示");
        EXPECT_EQ(GetWindow(box, GW_OWNER), w);
        EXPECT_FALSE(IsWindowEnabled(w));

        RECT row{};
        SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
        ClickAt(list, row);  // the other pipe, behind the box
        ClickOn(GetDlgItem(w, Id::btnDel));
        Settle(w);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(TextOf(w, Id::edtPipeName), L"one");
        const std::vector<HWND> shown = DialogsOf(self_);
        EXPECT_EQ(shown.size(), 2u);  // the dialog and its one question
        for (HWND extra : shown)      // answered, so that a failure ends the test
            if (extra != w && extra != box) SendMessageW(extra, WM_COMMAND, IDNO, 0);

        ClickOn(GetDlgItem(box, IDYES));
        ASSERT_TRUE(Eventually([&] { return !IsWindow(box); }));
        ASSERT_TRUE(Eventually([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 1; }));
        wchar_t left[32] = {};
        SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(left));
        EXPECT_EQ(std::wstring(left), L"三号");
        EXPECT_EQ(TextOf(w, Id::edtPipeName), L"三号");
        EXPECT_TRUE(IsWindowEnabled(w));
        ClickOn(GetDlgItem(w, IDCANCEL));
        EXPECT_TRUE(Eventually([&] { return !IsWindow(w); }));
    });
    EXPECT_EQ(testing::ReadFile(IniPath()), os::Utf8ToCp936(kTwoPipes));  // Cancel: nothing saved
}

TEST_F(WindowsDialog, TabAndShiftTabVisitEveryControlInTheTablesOrder) {
    // the second pipe has a version of neither kind: its first version button stands in
    std::string pipes = os::Utf8ToCp936(kTwoPipes);
    pipes.replace(pipes.find("Version=0"), 9, "Version=2");
    TVELDARConfig& config = Config(pipes);
    TfrmQORNSet form(Context(), config);
    Drive(form, [&](HWND w) {
        SelectRow(w, 1);
        ASSERT_FALSE(CheckedOf(w, Id::rbVersion10) || CheckedOf(w, Id::rbVersion13));
        ExpectTabCycle(w, ui::ControlsOf(ui::TQORNSetForm::Rows()));
    });

    ui::TWarnSetLogic logic({"130", G("堵了"), ""}, {{3, "1,t1;2,t2"}});
    TWarnfrm warn(logic);
    Drive(warn, [&](HWND w) {
        ExpectTabCycle(w, ui::ControlsOf(TWarnSetForm::Rows()));
        // Tab leaves the text as it was
        Focus(w, TWarnSetForm::redtcontext);
        Press(w, VK_TAB);
        EXPECT_EQ(FocusedId(), TWarnSetForm::lbSendPipe);
        EXPECT_EQ(TextOf(w, TWarnSetForm::redtcontext), L"堵了");
    });

    TfrmDataLink prompt("Provider=MSDAORA.1;Data Source=x");
    Drive(prompt, [&](HWND w) { ExpectTabCycle(w, ui::ControlsOf(TDataLinkForm::Rows())); });
}

// Enter presses OK with its checks wherever the focus is but on another
// button; Escape presses Cancel, from a number field too, where letters
// typed are dropped.
TEST_F(WindowsDialog, EnterPressesOkEscapeCancelAndNumberFieldsDropLetters) {
    TVELDARConfig& config = Config(os::Utf8ToCp936(kTwoPipes));
    Context()->ServiceRunning = 1;
    TfrmQORNSet form(Context(), config);
    bool closed = false;
    EXPECT_FALSE(Drive(form, [&](HWND w) {
        Focus(w, Id::edtPipeName);
        Press(w, VK_RETURN);
        EXPECT_THAT(TakeBoxes(), ElementsAre(std::string("警告|请在停止服务后再修改通道配置！")));
        EXPECT_EQ(SendDlgItemMessageW(w, Id::lbPipe, LB_GETCOUNT, 0, 0), 2);  // no pipe added
        Focus(w, Id::edtMonthMax);
        SendDlgItemMessageW(w, Id::edtMonthMax, EM_SETSEL, 0, -1);
        for (WORD key : {WORD{'1'}, WORD{'A'}, WORD{'2'}, WORD{VK_OEM_PERIOD}, WORD{'5'}}) Press(w, key);
        EXPECT_EQ(TextOf(w, Id::edtMonthMax), L"12.5");
        Press(w, VK_ESCAPE);
        closed = !IsWindow(w);
    }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(config.Pipes().Items(0).MonthMax, 0);
}

// A popup menu shown on the desktop, waited for.
HWND WaitForMenu() {
    for (int i = 0; i < 300; ++i) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (menu && IsWindowVisible(menu)) return menu;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// The content's menu opens from the mouse and from the keyboard, and the item
// chosen puts its marker at the caret.
TEST_F(WindowsDialog, TheContentsMenuOpensByRightClickAndShiftF10) {
    ui::TWarnSetLogic logic({"", "ab", ""}, {});
    TWarnfrm warn(logic);
    Drive(warn, [&](HWND w) {
        Focus(w, TWarnSetForm::redtcontext);
        HWND content = GetDlgItem(w, TWarnSetForm::redtcontext);
        SendMessageW(content, EM_SETSEL, 1, 1);
        Press(w, VK_F10, true);
        ASSERT_NE(WaitForMenu(), nullptr) << "Shift+F10 showed no menu";
        Press(w, VK_DOWN);
        Press(w, VK_RETURN);
        EXPECT_EQ(TextOf(w, TWarnSetForm::redtcontext), L"a<c_time>b");

        for (int i = 0;
             i < 300 && FindWindowW(L"#32768", nullptr) && IsWindowVisible(FindWindowW(L"#32768", nullptr));
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

        RECT box{};
        GetWindowRect(content, &box);
        MouseClick(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2}, MOUSEEVENTF_RIGHTDOWN,
                   MOUSEEVENTF_RIGHTUP);
        HWND menu = WaitForMenu();
        ASSERT_NE(menu, nullptr) << "the right click showed no menu";
        // the second item, clicked where the menu shows it
        RECT item{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0)),
                                    1, &item));
        MouseClick(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2}, MOUSEEVENTF_LEFTDOWN,
                   MOUSEEVENTF_LEFTUP);
        Settle(w);
        EXPECT_NE(TextOf(w, TWarnSetForm::redtcontext).find(L"<c_sendcnt>"), std::wstring::npos)
            << "the second item inserts its marker";
    });
}

BOOL CALLBACK FindTips(HWND window, LPARAM found) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (wcscmp(name, TOOLTIPS_CLASSW) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// A 16 x 16 icon file of one colour.
std::string SmallIcon() {
    std::string ico;
    auto put = [&ico](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) ico += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(0, 2), put(1, 2), put(1, 2);                                      // header: one icon
    put(16, 1), put(16, 1), put(0, 1), put(0, 1), put(1, 2), put(32, 2);  // its entry
    put(40 + 16 * 16 * 4 + 16 * 4, 4), put(22, 4);
    put(40, 4), put(16, 4), put(32, 4), put(1, 2), put(32, 2);  // the bitmap's header
    for (int i = 0; i < 6; ++i) put(0, 4);
    for (int i = 0; i < 16 * 16; ++i) put(0xFF2060A0u, 4);
    ico.append(16 * 4, '\0');  // mask: all shown
    return ico;
}

// What the eye meets: the host's icon, the hints of the two count buttons,
// the warning list's frame.
TEST_F(WindowsDialog, TheDialogsShowTheHostsIconTheHintsAndTheListsFrame) {
    const std::string icon = os::HostExecutableDir() + "vqico.ico";
    testing::WriteFile(icon, SmallIcon());
    TVELDARConfig& config = Config(os::Utf8ToCp936(kTwoPipes));
    TfrmQORNSet form(Context(), config);
    Drive(form, [&](HWND w) {
        EXPECT_NE(SendMessageW(w, WM_GETICON, ICON_BIG, 0), 0) << "vqico.ico not shown";
        HWND tips = nullptr;
        EnumThreadWindows(self_, &FindTips, reinterpret_cast<LPARAM>(&tips));
        ASSERT_NE(tips, nullptr);
        for (const auto& [id, hint] : {std::pair{Id::btn1, L"查看当月所发短信条数"},
                                       std::pair{Id::btn2, L"根据归档表校正已发短信数量数据"}}) {
            wchar_t text[80] = {};
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = w;
            tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(w, id));
            tool.lpszText = text;
            SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
            EXPECT_EQ(std::wstring(text), hint);
        }
    });
    ui::TWarnSetLogic logic({"", "", ""}, {});
    TWarnfrm warn(logic);
    Drive(warn, [&](HWND w) {
        EXPECT_NE(SendMessageW(w, WM_GETICON, ICON_BIG, 0), 0);
        HWND list = GetDlgItem(w, TWarnSetForm::lbSendPipe);
        RECT outer{}, inner{};
        GetWindowRect(list, &outer);
        GetClientRect(list, &inner);
        EXPECT_GE(outer.bottom - outer.top - inner.bottom, 4) << "the list has no frame";
    });
    std::filesystem::remove(icon);
}

// A click in a long channel list selects the entry clicked and leaves the
// list where it was scrolled.
TEST_F(WindowsDialog, TheChannelListKeepsItsScrollPositionAndSelection) {
    std::string ini;
    for (int i = 1; i <= 12; ++i)
        ini += "[PipeSet" + std::to_string(i) + "]\nPipeNO=" + std::to_string(i) + "\nPipeName=p" +
               std::to_string(i) + "\n";
    TVELDARConfig& config = Config(ini);
    TfrmQORNSet form(Context(), config);
    Drive(form, [&](HWND w) {
        HWND list = GetDlgItem(w, Id::lbPipe);
        SendMessageW(list, LB_SETTOPINDEX, 6, 0);
        Settle(w);
        const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
        ASSERT_GT(top, 0);
        RECT row{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(top + 1), reinterpret_cast<LPARAM>(&row));
        POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
        ClientToScreen(list, &at);
        SetForegroundWindow(w);
        MouseClick(at, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        Settle(w);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), top + 1);
        EXPECT_EQ(TextOf(w, Id::edtPipeName), L"p" + std::to_wstring(top + 2));
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), top);
    });
}

// Refuses every dialog window this thread makes, as a hook of the host's can.
LRESULT CALLBACK RefuseDialogs(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        wchar_t name[16] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
        if (wcscmp(name, L"#32770") == 0) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A dialog the system would not make is reported in the log, not taken for Cancel.
TEST_F(WindowsDialog, ADialogTheSystemRefusesIsLogged) {
    const auto module = LoadModule();
    const auto set = module->Find<decltype(&VELDARSet)>("VELDARSet");
    ASSERT_NE(set, nullptr);
    HHOOK hook = SetWindowsHookExW(WH_CBT, &RefuseDialogs, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    set(0, Context());
    UnhookWindowsHookEx(hook);
    const TDisplayList* shown = records_->Display();
    ASSERT_EQ(shown->Count, 1);
    EXPECT_EQ(shown->Entries[0]->Color, VELDAR_COLOR_ERROR);
    EXPECT_NE(os::Cp936ToUtf8(shown->Entries[0]->Text).find("窗口“岚禾汇讯通道配置”未能打开"),
              std::string::npos)
        << os::Cp936ToUtf8(shown->Entries[0]->Text);
}

bool HaveDriver() {
    return std::filesystem::exists(Env("ODBCSYSINI_FILE"));
}

// This program's platform database on the stand, through wine's odbc32.
std::string StandConnStr() {
    return "Provider=MSDAORA.1;Driver={MariaDB Unicode};Server=localhost;Socket=" +
           Env("VELDAR_STAND_SOCKET") + ";Database=" + Env("VELDAR_WINDOWS_DIALOG_DB") +
           ";User=veldar;Password=veldar;CHARSET=gbk";
}

TEST_F(WindowsDialog, TheConnectionPromptEditsTestsAndCancels) {
    const std::string start = StandConnStr();
    TfrmDataLink cancelled(start);
    EXPECT_FALSE(Drive(cancelled, [&](HWND w) {
        EXPECT_EQ(TextOf(w, TDataLinkForm::cbProvider), L"Oracle (MSDAORA.1)");
        EXPECT_EQ(TextOf(w, TDataLinkForm::edtDatabase), Wide(Env("VELDAR_WINDOWS_DIALOG_DB")));
        EXPECT_EQ(TextOf(w, TDataLinkForm::edtUser), L"veldar");
        EXPECT_TRUE(GetWindowLongW(GetDlgItem(w, TDataLinkForm::edtPassword), GWL_STYLE) & ES_PASSWORD);
        if (HaveDriver()) {
            Click(w, TDataLinkForm::btnTest);
            EXPECT_THAT(TakeBoxes(), ElementsAre(std::string("数据库连接|测试连接成功。")));
        }
        Type(w, TDataLinkForm::edtPassword, L"wrong");
        Click(w, TDataLinkForm::btnTest);
        const std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("数据库连接|测试连接失败：", 0), 0u) << boxes[0];
    }));
    EXPECT_EQ(cancelled.ConnectionString(), start);

    TfrmDataLink edited(start);
    EXPECT_TRUE(Drive(edited, [&](HWND w) {
        Type(w, TDataLinkForm::edtDatabase, L"other");
        Type(w, TDataLinkForm::cbProvider, L"ODBC (MSDASQL.1)");
        Click(w, IDOK);
    }));
    const std::string db = Env("VELDAR_WINDOWS_DIALOG_DB");
    std::string expected = start;
    expected.replace(expected.find("MSDAORA.1"), 9, "MSDASQL.1");
    expected.replace(expected.find(db), db.size(), "other");
    EXPECT_EQ(edited.ConnectionString(), expected);
}

// A box is owned by the dialog that asks it: the prompt over the channel
// dialog, then the channel dialog again once the prompt has closed.
TEST_F(WindowsDialog, TheConnectionButtonPutsThePromptsTextIntoTheField) {
    TVELDARConfig& config = Config(os::Utf8ToCp936(kTwoPipes));
    TfrmQORNSet form(Context(), config);
    std::vector<HWND> owners;
    vcl::SetMessageBoxHook([&](const vcl::BoxRequest&) {
        owners.push_back(reinterpret_cast<HWND>(vcl::BoxOwner()));
        return vcl::BoxResult::No;
    });
    HWND prompt = nullptr, channels = nullptr;
    Drive(form, [&](HWND w) {
        channels = w;
        Type(w, Id::edtDBStr, L"Provider=MSDASQL.1;Driver={x};Database=a");
        PostMessageW(GetDlgItem(w, Id::btnDBSet), BM_CLICK, 0, 0);
        prompt = WaitForDialog(self_, w);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(GetWindow(prompt, GW_OWNER), w);
        EXPECT_EQ(TextOf(prompt, TDataLinkForm::edtDriver), L"{x}");
        Click(prompt, TDataLinkForm::btnTest);  // no such driver: a box
        Type(prompt, TDataLinkForm::edtDatabase, L"b");
        Click(prompt, IDOK);
        ASSERT_TRUE(Eventually([&] { return !IsWindow(prompt); }));
        EXPECT_EQ(TextOf(w, Id::edtDBStr), L"Provider=MSDASQL.1;Driver={x};Database=b");
        Click(w, Id::btnDel);  // answered "No"
    });
    EXPECT_THAT(owners, ElementsAre(prompt, channels));
    EXPECT_EQ(vcl::BoxOwner(), 0);  // no dialog open, no host window
}

// OK on the stand: the pipes saved to QORN.ini, through wine's odbc32.
TEST_F(WindowsDialog, OkSavesThePipes) {
    if (!HaveDriver()) GTEST_SKIP() << "no 32-bit MariaDB ODBC driver (scripts/build-dll unpacks it)";
    settings_.platformConnection = StandConnStr();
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

// "宋体", the dialogs' font, has glyphs for their Chinese and Latin texts.
TEST_F(WindowsDialog, TheDialogFontDrawsChineseAndLatinLetters) {
    TfrmQORNSet form(Context(), Config(os::Utf8ToCp936(kTwoPipes)));
    Drive(form, [&](HWND w) {
        HWND name = GetDlgItem(w, Id::edtPipeName);
        HDC dc = GetDC(name);
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(name, WM_GETFONT, 0, 0)));
        const std::wstring text = L"岚禾汇讯通道配置 1.0版本 Provider=MSDAORA.1";
        std::vector<WORD> glyphs(text.size());
        ASSERT_NE(GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                   GGI_MARK_NONEXISTING_GLYPHS),
                  GDI_ERROR);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        SelectObject(dc, previous);
        ReleaseDC(name, dc);
        for (std::size_t i = 0; i < text.size(); ++i)
            EXPECT_NE(glyphs[i], 0xFFFF)
                << "no glyph for character " << i << " in " << os::Cp936ToUtf8(os::windows::Narrow(face));
    });
}

// Under Xvfb (VELDAR_SCREENSHOT_DIR set by the test run) each dialog as the
// X server draws it.
TEST_F(WindowsDialog, Screenshots) {
    const std::filesystem::path dir = Env("VELDAR_SCREENSHOT_DIR");
    if (dir.empty()) GTEST_SKIP() << "pictures are taken when the test run names their folder";
    std::filesystem::create_directories(dir);
    auto save = [&](ui::windows::Dialog& dialog, const char* name) {
        Drive(dialog, [&](HWND w) {
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            Settle(w);
            const std::filesystem::path file = dir / name;
            EXPECT_EQ(SavePicture(w, file), S_OK) << file;
            EXPECT_GT(std::filesystem::file_size(file), 1000u) << file;
        });
    };
    TVELDARConfig& config = Config(os::Utf8ToCp936(kTwoPipes));
    TfrmQORNSet form(Context(), config);
    save(form, "frmQORNSet.png");
    ui::TWarnSetLogic logic({"13012340001", G("提醒：岚禾汇讯通道阻塞！<c_time>"), "3,2;"},
                            {{3, "1,t1;2,t2"}, {5, G("4,四号")}});
    TWarnfrm warn(logic);
    save(warn, "Warnfrm.png");
    TfrmDataLink prompt(StandConnStr());
    save(prompt, "frmDataLink.png");
}

}  // namespace
}  // namespace veldar::test
