// The channel settings dialog as a native Windows dialog, over its logic.
#pragma once

#include "ui/untQORNSet.h"
#include "ui/windows/dialog.h"

namespace veldar::ui::windows {

class TfrmQORNSet : public Dialog {
  public:
    // The controls' ids, in tab order; OK and Cancel are the system's.
    enum Id : int {
        lbPipe = 100,
        btnAdd,
        btnDel,
        edtDBStr,
        btnDBSet,
        edtPipeName,
        edtPipeNO,
        rbVersion10,
        rbVersion13,
        edtQueueMax,
        edtFetchCnt,
        edtThreadCnt,
        edtFetchSep,
        edtSendId,
        edtXTBS,
        edtMonthMax,
        edtSubCnt,
        edtTimeOut,
        btn1,
        btn2,
        sknchckbxUseWarn,
        btnsetwarn,
        chkSendMobile,
        chkSendUnicome,
        chkSendTelecom,
        chkSCommM,
        chkSLongM,
        chkSCommU,
        chkSLongU,
        chkSCommT,
        chkSLongT,
        chkUseSend,
        chkUseReceive,
        chkProcessFail,
        btnOK = IDOK,
        btnCancel = IDCANCEL,
    };

    TfrmQORNSet(THostContext* ctx, TVELDARConfig& config);

    TQORNSetLogic& Logic() { return logic_; }

  protected:
    void Build() override;
    void Command(int id, int code) override;

  private:
    // The operator's edits into the logic, and the logic back onto the screen.
    void Collect();
    void Refresh();
    // Collects, runs an action of the logic and shows its outcome.
    void Act(const std::function<void()>& action);
    void Tick(int first, int second, bool firstOn, bool secondOn);

    TQORNSetLogic logic_;
    bool refreshing_ = false;
};

}  // namespace veldar::ui::windows
