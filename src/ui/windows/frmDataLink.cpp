/*
 * Lays out the connection prompt by hand and turns a connection string into fields and back. Build
 * fills the controls from the initial fields, Fields reads them back, and Command either tests
 * what is typed or accepts it. Only accepting changes what ConnectionString composes.
 */
#include "ui/windows/frmDataLink.h"

#include "os/ascii.h"
#include "os/text.h"

namespace veldar::ui::windows {
namespace {

// An edit in row n sits at y = 12 + 28n and its label 4 pixels lower: row 3 has them at 96 and
// 100.
constexpr int kFieldX = 90, kFieldWidth = 320, kRow = 28;

}  // namespace

TfrmDataLink::TfrmDataLink(const std::string& connStr) : Dialog("数据库连接", 422, 250), link_(connStr) {}

void TfrmDataLink::Build() {
    const TDataLinkFields& f = link_.Initial();
    const char* const captions[] = {"提供程序", "数据源", "ODBC驱动", "数据库", "用户名", "密码", "其他项"};
    for (int row = 0; row < 7; ++row) Label(captions[row], 12, 16 + row * kRow);

    HWND provider =
        Add(L"COMBOBOX", cbProvider, nullptr, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
            kFieldX, 12, kFieldWidth, 200);
    int shown = -1;
    for (std::size_t i = 0; i < ProviderChoices().size(); ++i) {
        const TProviderChoice& c = ProviderChoices()[i];
        SendMessageW(provider, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(Wide(os::Utf8ToCp936(c.Label)).c_str()));
        // Providers are compared without regard to ASCII case. If none matches, shown stays -1 and
        // the provider's own text goes into the box.
        if (os::UpperAscii(c.Provider) == os::UpperAscii(f.Provider)) shown = static_cast<int>(i);
    }
    if (shown >= 0) {
        SendMessageW(provider, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
    } else {
        SetText(cbProvider, f.Provider);
    }
    const struct {
        int id;
        const std::string& value;
        DWORD style;
    } edits[] = {{edtDataSource, f.DataSource, 0},       {edtDriver, f.Driver, 0},
                 {edtDatabase, f.Database, 0},           {edtUser, f.User, 0},
                 {edtPassword, f.Password, ES_PASSWORD}, {edtOthers, f.Others, 0}};
    // Row 0 holds the provider box. The edits follow in the order of the captions above, so both
    // lists must change together.
    int row = 1;
    for (const auto& e : edits) {
        Add(L"EDIT", e.id, nullptr, WS_TABSTOP | ES_AUTOHSCROLL | e.style, kFieldX, 12 + row++ * kRow,
            kFieldWidth, 21);
        SetText(e.id, e.value);
    }
    Add(L"BUTTON", btnTest, "测试连接", WS_TABSTOP | BS_PUSHBUTTON, 12, 213, 80, 25);
    Add(L"BUTTON", btnOK, "确定", WS_TABSTOP | BS_DEFPUSHBUTTON, 252, 213, 75, 25);
    Add(L"BUTTON", btnCancel, "取消", WS_TABSTOP | BS_PUSHBUTTON, 335, 213, 75, 25);
}

void TfrmDataLink::Command(int id, int) {
    if (id == btnTest) {
        // Tests the fields as they stand, without accepting them.
        Guarded([this] { TDataLink::TestAndShow(link_.Compose(Fields())); });
    } else if (id == btnOK) {
        Guarded([this] {
            // The fields are copied while the window still exists, since ConnectionString is meant
            // to be read after it has closed.
            edited_ = Fields();
            accepted_ = true;
            Close(true);
        });
    }
}

TDataLinkFields TfrmDataLink::Fields() const {
    TDataLinkFields f;
    // a listed family's label stands for its provider, anything else for itself
    const std::string typed = Text(cbProvider);
    f.Provider = os::Trim(typed);
    // The text as typed is compared with the labels; only a text that matches none keeps its
    // trimmed form.
    for (const TProviderChoice& c : ProviderChoices())
        if (typed == os::Utf8ToCp936(c.Label)) f.Provider = c.Provider;
    f.DataSource = Text(edtDataSource);
    f.Driver = Text(edtDriver);
    f.Database = Text(edtDatabase);
    f.User = Text(edtUser);
    f.Password = Text(edtPassword);
    f.Others = Text(edtOthers);
    return f;
}

std::string TfrmDataLink::ConnectionString() const {
    return link_.Compose(accepted_ ? edited_ : link_.Initial());
}

}  // namespace veldar::ui::windows
