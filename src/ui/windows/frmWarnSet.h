// The jam-warning settings dialog as a native Windows dialog, over its logic.
#pragma once

#include "ui/untWarnSet.h"
#include "ui/windows/dialog.h"

namespace veldar::ui::windows {

class TWarnfrm : public Dialog {
  public:
    // The controls' ids, in tab order; OK and Cancel are the system's. The
    // content's menu items follow from pmtextFirst, in the logic's order.
    enum Id : int {
        edtphone = 100,
        redtcontext,
        lbSendPipe,
        pmtextFirst = 200,
        btn1 = IDOK,
        btn2 = IDCANCEL,
    };

    // Shows the logic's list and record; OK writes the record into it.
    explicit TWarnfrm(TWarnSetLogic& logic);

  protected:
    void Build() override;
    void Command(int id, int code) override;
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

  private:
    void ShowTicks();
    void Layout(int width, int height);

    TWarnSetLogic& logic_;
    HFONT contentFont_ = nullptr;
    bool showing_ = false;
};

}  // namespace veldar::ui::windows
