/*
 * Lays out the connection-string prompt as a table of rows and moves text between its controls and
 * the entries of the parsed string. Start fills the view from the link's initial fields, Act
 * answers the three buttons, and OK keeps a copy of the typed fields that ConnectionString later
 * composes into a string. The provider combo is carried by hand both ways, since it can show a
 * label where the field holds a provider name.
 */
#include "ui/data_link_form.h"

#include "os/ascii.h"
#include "os/text.h"
#include "ui/guarded.h"

namespace veldar::ui {
namespace {

using F = TDataLinkFields;
using K = ControlKind;

// Row n has its field at y = 12 + 28n and its caption 4 lower. Row 6 gives 180 and ends at 201,
// above the buttons at 213.
constexpr int kLabelX = 12, kFieldX = 90, kFieldWidth = 320, kTop = 12, kRow = 28, kHeight = 21;

Row<F> Caption(const char* text, int row) {
    return {{0, nullptr, K::Label, 0, text, nullptr, {kLabelX, kTop + 4 + row * kRow, 0, 0}}};
}
Row<F> Entry(int id, const char* name, K kind, int row, std::string F::*field) {
    return {{id, name, kind, 0, nullptr, nullptr, {kFieldX, kTop + row * kRow, kFieldWidth, kHeight}},
            TextOf(field)};
}

}  // namespace

const std::vector<Row<F>>& TDataLinkForm::Rows() {
    using D = TDataLinkForm;
    // The provider row has no field bound to it; Start and Typed carry its text instead.
    static const std::vector<Row<F>> rows = {
        Caption("提供程序", 0),
        {{cbProvider, "cbProvider", K::Combo, 0, nullptr, nullptr, {kFieldX, kTop, kFieldWidth, kHeight}}},
        Caption("数据源", 1),
        Entry(D::edtDataSource, "edtDataSource", K::Edit, 1, &F::DataSource),
        Caption("ODBC驱动", 2),
        Entry(D::edtDriver, "edtDriver", K::Edit, 2, &F::Driver),
        Caption("数据库", 3),
        Entry(D::edtDatabase, "edtDatabase", K::Edit, 3, &F::Database),
        Caption("用户名", 4),
        Entry(D::edtUser, "edtUser", K::Edit, 4, &F::User),
        Caption("密码", 5),
        Entry(D::edtPassword, "edtPassword", K::Password, 5, &F::Password),
        Caption("其他项", 6),
        Entry(D::edtOthers, "edtOthers", K::Edit, 6, &F::Others),
        {{btnTest, "btnTest", K::Button, 0, "测试连接", nullptr, {12, 213, 80, 25}}},
        {{btnOK, "btnOK", K::Button, 0, "确定", nullptr, {252, 213, 75, 25}, KeyFilter::Any, true}},
        {{btnCancel, "btnCancel", K::Button, 0, "取消", nullptr, {335, 213, 75, 25}}},
    };
    return rows;
}

const FormTable& TDataLinkForm::Table() const {
    static const FormTable table{"frmDataLink", "数据库连接", 422, 250, false, ControlsOf(Rows())};
    return table;
}

void TDataLinkForm::Start(TFormView& view) {
    const TDataLinkFields& f = link_.Initial();
    std::vector<std::string> labels;
    // A provider that is not among the choices is shown as it stands. ASCII case does not matter
    // in the comparison.
    std::string shown = f.Provider;
    for (const TProviderChoice& c : ProviderChoices()) {
        labels.push_back(os::Utf8ToCp936(c.Label));
        if (os::UpperAscii(c.Provider) == os::UpperAscii(f.Provider)) shown = labels.back();
    }
    // The rows go in first, so that SetText can find the label among them and select it.
    view.SetRows(cbProvider, labels);
    view.SetText(cbProvider, shown);
    ShowFields(view, Rows(), f);
}

TDataLinkFields TDataLinkForm::Typed(const TFormView& view) const {
    TDataLinkFields f;
    ReadFields(view, Rows(), f);
    // a listed family's label stands for its provider, anything else for itself
    const std::string typed = view.Text(cbProvider);
    // Trimming serves a provider typed by hand; the match with a label below takes the text
    // exactly.
    f.Provider = os::Trim(typed);
    for (const TProviderChoice& c : ProviderChoices())
        if (typed == os::Utf8ToCp936(c.Label)) f.Provider = c.Provider;
    return f;
}

void TDataLinkForm::Act(TFormView& view, int id, int) {
    Guarded([&] {
        if (id == btnTest) {
            TDataLink::TestAndShow(link_.Compose(Typed(view)));
        } else if (id == btnOK) {
            // edited_ is filled before accepted_ is set: if reading throws, the prompt stays open
            // and ConnectionString still starts from the initial fields.
            edited_ = Typed(view);
            accepted_ = true;
            view.Close(true);
        } else if (id == btnCancel) {
            view.Close(false);
        }
    });
}

std::string TDataLinkForm::ConnectionString() const {
    return link_.Compose(accepted_ ? edited_ : link_.Initial());
}

}  // namespace veldar::ui
