/*
 * Joins the jam-warning form, given the caller's logic, to a Qt dialog.
 */
#include "ui/qt/frmWarnSet.h"

namespace veldar::ui::qt {

TWarnfrm::TWarnfrm(TWarnSetLogic& logic, QWidget* parent) : TableDialog(parent), form_(logic) {
    Build(form_);
}

}  // namespace veldar::ui::qt
