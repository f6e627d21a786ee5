// The channel settings dialog as one table for every toolkit, and what its
// controls do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/control_table.h"
#include "ui/untQORNSet.h"

namespace veldar::ui {

class TQORNSetForm : public TTableForm {
  public:
    // The controls' ids, in tab order. OK and Cancel carry the ids that
    // Windows dialogs give Enter and Escape.
    enum Id : int {
        btnOK = 1,
        btnCancel = 2,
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
        // the frames
        grpBasic = 300,
        grpVersion,
        grpLimits,
        grpJam,
        grpKinds,
        grpMobile,
        grpUnicom,
        grpTelecom,
        grpUse,
    };

    // The dialogs this one opens, in the toolkit's widgets.
    struct Prompts {
        std::function<void(TWarnSetLogic&)> warning;
        // Edits `connStr` in the connection prompt; true after its OK.
        std::function<bool(std::string& connStr)> connection;
    };

    TQORNSetForm(THostContext* ctx, TVELDARConfig& config, Prompts prompts);

    TQORNSetLogic& Logic() { return logic_; }
    static const std::vector<Row<TPipeFields>>& Rows();

    const FormTable& Table() const override;
    void Start(TFormView& view) override;
    void Act(TFormView& view, int id, int row) override;

  private:
    void Refresh(TFormView& view);

    TQORNSetLogic logic_;
    Prompts prompts_;
    std::vector<std::string> shownEntries_;
};

}  // namespace veldar::ui
