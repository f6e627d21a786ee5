// The channel settings dialog in Qt Widgets, over its logic.
#pragma once

#include <QDialog>

#include "ui/untQORNSet.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace veldar::ui::qt {

class TfrmQORNSet : public QDialog {
  public:
    TfrmQORNSet(THostContext* ctx, TVELDARConfig& config, QWidget* parent = nullptr);

    TQORNSetLogic& Logic() { return logic_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Build();
    // The operator's edits into the logic, and the logic back onto the screen.
    void Collect();
    void Refresh();
    // Collects, runs an action of the logic and shows its outcome.
    void Act(const std::function<void()>& action);

    TQORNSetLogic logic_;
    bool refreshing_ = false;

    QListWidget* lbPipe_ = nullptr;
    QLineEdit *edtDBStr_ = nullptr, *edtPipeName_ = nullptr, *edtPipeNO_ = nullptr;
    QLineEdit *edtQueueMax_ = nullptr, *edtFetchCnt_ = nullptr, *edtThreadCnt_ = nullptr,
              *edtFetchSep_ = nullptr;
    QLineEdit *edtSendId_ = nullptr, *edtXTBS_ = nullptr;
    QLineEdit *edtMonthMax_ = nullptr, *edtSubCnt_ = nullptr, *edtTimeOut_ = nullptr;
    QRadioButton *rbVersion10_ = nullptr, *rbVersion13_ = nullptr;
    QCheckBox* sknchckbxUseWarn_ = nullptr;
    QPushButton* btnsetwarn_ = nullptr;
    QCheckBox *chkSendMobile_ = nullptr, *chkSendUnicome_ = nullptr, *chkSendTelecom_ = nullptr;
    QRadioButton *chkSCommM_ = nullptr, *chkSLongM_ = nullptr, *chkSCommU_ = nullptr, *chkSLongU_ = nullptr,
                 *chkSCommT_ = nullptr, *chkSLongT_ = nullptr;
    QCheckBox *chkUseSend_ = nullptr, *chkUseReceive_ = nullptr, *chkProcessFail_ = nullptr;
    QToolButton* btnDBSet_ = nullptr;
};

}  // namespace veldar::ui::qt
