// The jam-warning settings dialog in Qt Widgets, over its logic.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTextEdit;

namespace veldar::ui {
class TWarnSetLogic;
}

namespace veldar::ui::qt {

class TWarnfrm : public QDialog {
  public:
    // Shows the logic's list and record; OK writes the record into it.
    explicit TWarnfrm(TWarnSetLogic& logic, QWidget* parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowTicks();
    void InsertMarker(const QString& caption);
    void Confirm();

    TWarnSetLogic& logic_;
    QLineEdit* edtphone_;
    QTextEdit* redtcontext_;
    QListWidget* lbSendPipe_;
    QPushButton* btn1_;
    QPushButton* btn2_;
    QMenu* pmtext_;
    bool showing_ = false;
};

}  // namespace veldar::ui::qt
