/*
 * Joins the connection prompt's toolkit-neutral form to a Qt dialog.
 */
#include "ui/qt/frmDataLink.h"

namespace veldar::ui::qt {

TfrmDataLink::TfrmDataLink(const std::string& connStr, QWidget* parent)
    : TableDialog(parent), form_(connStr) {
    Build(form_);
}

}  // namespace veldar::ui::qt
