/*
 * Describes the jam-warning dialog as one static table and carries out what its controls do
 * through a view that hides the toolkit. Start fills the view from the logic, and Act then handles
 * one control at a time. A toggled row goes to the logic at once, while the typed texts wait for
 * the OK branch.
 */
#include "ui/warn_set_form.h"

#include "os/text.h"
#include "ui/guarded.h"

namespace veldar::ui {
namespace {

using F = TWarnFields;
using K = ControlKind;

}  // namespace

// The order of the rows is the order in which the controls are made, so it sets the tab order too.
// A menu item's group number names the control whose popup menu it belongs to, here the content
// field.
const std::vector<Row<F>>& TWarnSetForm::Rows() {
    // one control a line
    // clang-format off
    static const std::vector<Row<F>> rows = {
        {{0, "sknlbl1", K::Label, 0, "手机号码：", nullptr, {17, 12, 60, 12}}},
        {{edtphone, "edtphone", K::Edit, 0, nullptr, nullptr, {17, 32, 402, 21}}, TextOf(&F::Phones)},
        {{0, "sknlbl2", K::Label, 0, "【提示：多个电话号码间用英文分号分隔，如：13012340001；13012340002】", nullptr,
          {17, 66, 0, 0}}},
        {{0, "sknlbl3", K::Label, 0, "短信内容：", nullptr, {17, 95, 60, 12}}},
        {{redtcontext, "redtcontext", K::Memo, 0, nullptr, nullptr, {17, 114, 402, 137}, KeyFilter::Any, false,
          Grow::Width},
         TextOf(&F::Content)},
        {{c1, "c1", K::MenuItem, redtcontext, "插入宏<c_time>——达到峰值时间", nullptr, {}}},
        {{N1, "N1", K::MenuItem, redtcontext, "插入宏<c_sendcnt>——发送队列当前待发数量", nullptr, {}}},
        {{0, "sknlbl4", K::Label, 0, "选择发送通道：", nullptr, {17, 269, 84, 12}}},
        {{lbSendPipe, "lbSendPipe", K::CheckList, 0, nullptr, nullptr, {19, 288, 398, 164}, KeyFilter::Any, false,
          Grow::WidthAndHeight}},
        {{btn1, "btn1", K::Button, 0, "确 定", nullptr, {216, 496, 75, 26}, KeyFilter::Any, true, Grow::Corner}},
        {{btn2, "btn2", K::Button, 0, "取 消", nullptr, {336, 496, 77, 25}, KeyFilter::Any, false, Grow::Corner}},
    };
    // clang-format on
    return rows;
}

const FormTable& TWarnSetForm::Table() const {
    static const FormTable table{"Warnfrm", "堵塞提醒短信设置", 436, 539, true, ControlsOf(Rows())};
    return table;
}

void TWarnSetForm::Start(TFormView& view) {
    std::vector<std::string> names;
    for (const TPipe& pipe : logic_.Pipes()) names.push_back(pipe.PipeName);
    // The rows must exist before ShowTicks runs, because ticks are set by row number; row i stands
    // for pipe i of the logic.
    view.SetRows(lbSendPipe, names);
    ShowFields(view, Rows(), logic_.Shown());
    ShowTicks(view);
}

void TWarnSetForm::ShowTicks(TFormView& view) const {
    for (int i = 0; i < static_cast<int>(logic_.Pipes().size()); ++i)
        view.SetRowTicked(lbSendPipe, i, logic_.Ticked(i));
}

void TWarnSetForm::Act(TFormView& view, int id, int row) {
    Guarded([&] {
        switch (id) {
            case c1:
            case N1:
                for (const Row<F>& r : Rows()) {
                    if (r.control.id != id) continue;
                    // The table's literals are UTF-8, so the caption is converted to code page 936
                    // before the marker is taken from it.
                    const std::string caption = os::Utf8ToCp936(r.control.caption);
                    view.InsertText(redtcontext, TWarnSetLogic::MarkerOf(caption));
                }
                break;
            case lbSendPipe:
                logic_.Tick(row, view.RowTicked(lbSendPipe, row));
                // Every row is shown again from the logic, so the list follows the logic's state
                // and not just the click.
                ShowTicks(view);
                break;
            case btn1: {
                TWarnFields typed;
                ReadFields(view, Rows(), typed);
                // Confirm comes before Close, so an exception from it leaves the dialog open with
                // the typed texts.
                logic_.Confirm(typed.Phones, typed.Content);
                view.Close(true);
                break;
            }
            case btn2:
                view.Close(false);
                break;
            default:
                break;
        }
    });
}

}  // namespace veldar::ui
