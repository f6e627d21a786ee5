// The dialogs' widgets driven with real clicks and keys on the offscreen
// platform (or under Xvfb, where the screenshots are taken), their message
// boxes answered through the test seam, their statements on the stand.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/string_mgr.h"
#include "dialog_fixture.h"
#include "os/paths.h"
#include "support/private_name.h"
#include "support/stand_database.h"
#include "ui/data_link_form.h"
#include "ui/qorn_set_form.h"
#include "ui/qt/frmDataLink.h"
#include "ui/qt/frmQORNSet.h"
#include "ui/qt/frmWarnSet.h"
#include "ui/untWarnSet.h"
#include "ui/warn_set_form.h"
#include "vcl/application.h"

namespace veldar::test {
namespace {

using ui::qt::TfrmDataLink;
using ui::qt::TfrmQORNSet;
using ui::qt::TWarnfrm;
using Rows = std::vector<std::vector<std::string>>;

// Searches all descendants by object name. W may be a base class, so QAbstractButton serves check
// boxes, radio buttons and push buttons alike.
template <class W>
W* Child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void Click(QWidget& parent, const char* name) {
    QTest::mouseClick(Child<QAbstractButton>(parent, name), Qt::LeftButton);
}

// Key presses carrying each character, Chinese ones too (QTest maps ASCII only).
void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // The widget takes the character from the event's text, so the key code does not matter.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces the text by key events and not by setText, so that input filters run and textEdited is
// emitted as it is for a user.
void Retype(QWidget& parent, const char* name, const QString& text) {
    auto* edit = Child<QLineEdit>(parent, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, text);
}

// Runs `work` on the modal dialog of type W once it is shown.
template <class W>
void WhenModal(std::function<void(W&)> work) {
    // The timer fires inside the event loop that the modal dialog starts, so WhenModal has to be
    // called before the click that opens the dialog. The work is copied because this function has
    // returned by then, and it must close the dialog, or the click never returns.
    QTimer::singleShot(0, [work] {
        W* dialog = dynamic_cast<W*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        work(*dialog);
    });
}

class DialogWidgets : public DialogTest {
  protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Qt reads the platform name when the application object is created, so the variable is
        // set before this. It is set without overwriting, which lets a run under Xvfb keep its own
        // choice.
        vcl::EnsureApplication();
        DialogTest::SetUp();
        // Each test gets a database under a private name, so tests that run side by side do not
        // see each other's rows.
        db_ = std::make_unique<StandDatabase>(PrivateName("dlgw"), std::vector<std::string>{"platform.sql"},
                                              "MSDAORA.1");
        settings_.platformConnection = db_->ConnStr();
        settings_.channelInUse[VELDAR_SWITCH_OWN_CHANNEL] = true;
        settings_.ownChannelPipes = G("1,本地一;2,本地二");
        // Builds the records now, after the connection and the pipe list are in settings_. The
        // platform can be opened only once the records exist.
        Context();
        records_->OpenPlatform();
    }
    std::unique_ptr<StandDatabase> db_;
};

// The numbers 1 and 3 leave 2 free, which is the number a newly added pipe is expected to take.
// UseLong=2 ticks chkSLongU and leaves chkSLongM clear.
const char* const kPipes =
    "[PipeSet0]\nPipeNO=1\nPipeName=one\nUseSend=1\nSendMobile=1\n"
    "[PipeSet1]\nPipeNO=3\nPipeName=three\nUseLong=2\n";

TEST_F(DialogWidgets, EditAddDeleteAndOkThroughClicksAndKeys) {
    TVELDARConfig& config = Config(kPipes);
    TfrmQORNSet form(Context(), config);
    form.show();
    auto* list = Child<QListWidget>(form, "lbPipe");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(Child<QLineEdit>(form, "edtPipeName")->text(), "one");
    EXPECT_EQ(Child<QWidget>(form, "edtPipeNO")->isEnabled(), false);

    // the number fields take digits and "." only
    Retype(form, "edtMonthMax", "1a2b0");
    // Typing "1a2b0" leaves "120": the letters are dropped one by one and the digits around them
    // stay.
    EXPECT_EQ(Child<QLineEdit>(form, "edtMonthMax")->text(), "120");
    Retype(form, "edtPipeName", QStringLiteral("第一"));

    // the arrow key shows the pipe the selection moved to
    list->setFocus();
    // Moving the selection must first store the edited fields in the pipe being left. The new name
    // and the 120 typed above are checked further down, after other pipes have been shown.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Child<QLineEdit>(form, "edtPipeName")->text(), "three");
    EXPECT_TRUE(Child<QAbstractButton>(form, "chkSLongU")->isChecked());
    EXPECT_FALSE(Child<QAbstractButton>(form, "chkSLongM")->isChecked());
    EXPECT_TRUE(Child<QAbstractButton>(form, "chkSCommM")->isChecked());

    Click(form, "btnAdd");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(Child<QLineEdit>(form, "edtPipeNO")->text(), "2");
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("岚禾汇讯通道[2]"));
    // The added pipe is expected to be saved with UseLong 4, which comes from this box.
    Click(form, "chkSLongT");
    Click(form, "chkUseReceive");

    // delete "three", answering Yes
    list->setCurrentRow(1);
    // The fixture answers a Yes/No box with Yes unless a test changes answer_, so this click
    // really deletes.
    Click(form, "btnDel");
    EXPECT_THAT(TakeBoxes(), ::testing::ElementsAre(std::string("提示|确定要删除通道[three]吗？")));
    ASSERT_EQ(list->count(), 2);
    // The fields must follow the deletion and show the first pipe again, with the name typed
    // before the selection moved.
    EXPECT_EQ(Child<QLineEdit>(form, "edtPipeName")->text(), QStringLiteral("第一"));
    EXPECT_EQ(list->item(0)->text(), "one");  // renamed entries keep their text until the next opening

    Click(form, "btnOK");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_THAT(TakeBoxes(), ::testing::IsEmpty());
    // A new object reads the file again, so these checks prove what was written to disk and not
    // what the form or config holds in memory.
    TVELDARConfig reread(IniPath());
    ASSERT_EQ(reread.Pipes().Count(), 2);
    EXPECT_EQ(reread.Pipes().Items(0).PipeName, G("第一"));
    EXPECT_EQ(reread.Pipes().Items(0).MonthMax, 120);
    // Deleting "three" closed the gap, so the added pipe has moved from index 2 to index 1 and
    // keeps its number 2.
    EXPECT_EQ(reread.Pipes().Items(1).PipeNo, 2);
    EXPECT_EQ(reread.Pipes().Items(1).UseLong, 4);
    EXPECT_TRUE(reread.Pipes().Items(1).UseReceive);
    // OK also writes the platform table, one row for each remaining pipe. The added pipe has no
    // monthly limit typed in, hence its 0.
    EXPECT_EQ(db_->Rows("select c_childpipe, l_monthmax from tsms_pipeset order by 1"),
              (Rows{{"1", "120"}, {"2", "0"}}));
}

TEST_F(DialogWidgets, CancelAndARefusedOkLeaveEverythingAsItWas) {
    TVELDARConfig& config = Config(kPipes);
    // Taken after Config() has written the file, so the comparison at the end is with the exact
    // bytes the dialog started from.
    const std::string before = testing::ReadFile(IniPath());
    Context()->ServiceRunning = 1;
    TfrmQORNSet form(Context(), config);
    form.show();
    Retype(form, "edtPipeName", "changed");
    Click(form, "btnOK");
    // This button has a check of its own for a running service, with a different warning from the
    // one OK gives.
    Click(form, "btn2");
    EXPECT_THAT(TakeBoxes(),
                ::testing::ElementsAre(std::string("警告|请在停止服务后再修改通道配置！"),
                                       std::string("警告|请停止所有客户端的服务后再更新数据！")));
    EXPECT_TRUE(form.isVisible());
    Click(form, "btnCancel");
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    // The typed name must stay inside the dialog: neither the config object handed to it nor the
    // file nor the table may show it after Cancel.
    EXPECT_EQ(config.Pipes().Items(0).PipeName, "one");
    EXPECT_EQ(testing::ReadFile(IniPath()), before);
    EXPECT_EQ(db_->Count("select count(*) from tsms_pipeset"), 0);
}

TEST_F(DialogWidgets, TheWarningDialogEditsThePipesRecord) {
    TVELDARConfig& config = Config(kPipes);
    TfrmQORNSet form(Context(), config);
    form.show();
    auto* setWarn = Child<QPushButton>(form, "btnsetwarn");
    EXPECT_FALSE(setWarn->isEnabled());
    Click(form, "sknchckbxUseWarn");
    EXPECT_TRUE(setWarn->isEnabled());

    WhenModal<TWarnfrm>([](TWarnfrm& warn) {
        auto* list = Child<QListWidget>(warn, "lbSendPipe");
        // The list has one row for all channels and one for each of the two own pipes set in
        // SetUp.
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("所有通道"));
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        list->setFocus();
        list->setCurrentRow(2);
        QTest::keyClick(list, Qt::Key_Space);  // ticks "本地二", unticks "所有通道"
        EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
        // The blanks around the number are typed on purpose; the record is expected to hold it
        // without them.
        Type(Child<QLineEdit>(warn, "edtphone"), " 13012340001 ");
        auto* text = Child<QTextEdit>(warn, "redtcontext");
        text->clear();
        Type(text, QStringLiteral("堵塞于"));
        // The menu action inserts its placeholder at the cursor, which stands behind the text just
        // typed.
        Child<QAction>(warn, "c1")->trigger();
        QTest::mouseClick(Child<QPushButton>(warn, "btn1"), Qt::LeftButton);
    });
    // The click opens the modal dialog and returns after the work queued above has closed it, so
    // the checks that follow see the final state.
    QTest::mouseClick(setWarn, Qt::LeftButton);
    const TVELDARItem& pipe = form.Logic().Entry(0);
    EXPECT_EQ(pipe.JamWarnPhone, "13012340001");
    EXPECT_EQ(pipe.JamWarnContext, G("堵塞于<c_time>"));
    // The format is channel, comma, pipe, semicolon. Row 2 is pipe 2 of channel 1, which gives
    // "1,2;".
    EXPECT_EQ(pipe.JamWarnPipe, "1,2;");

    // closed with Cancel: nothing changes
    WhenModal<TWarnfrm>([](TWarnfrm& warn) {
        // The tick is set directly, since what matters here is that closing with btn2 drops it.
        Child<QListWidget>(warn, "lbSendPipe")->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(Child<QPushButton>(warn, "btn2"), Qt::LeftButton);
    });
    QTest::mouseClick(setWarn, Qt::LeftButton);
    EXPECT_EQ(form.Logic().Entry(0).JamWarnPipe, "1,2;");
}

TEST_F(DialogWidgets, AnUnreadablePipeListIsReportedAndTheDialogGoesOn) {
    settings_.ownChannelPipes = "1,a;x,b";
    // The records were built in SetUp from the old list. They have to be dropped and built again
    // for the new text to count, and this must happen before the form is given a context.
    records_.reset();
    Context();
    records_->OpenPlatform();
    TVELDARConfig& config = Config("[PipeSet0]\nPipeNO=1\nUseWarn=1\n");
    TfrmQORNSet form(Context(), config);
    form.show();
    Click(form, "btnsetwarn");  // no warning dialog opens: nothing would answer it
    EXPECT_THAT(TakeBoxes(), ::testing::ElementsAre(std::string("VELDAR|通道列表中的通道编号“x”不是整数")));
    EXPECT_TRUE(form.isVisible());
    // The bad list blocks the warning dialog alone; the pipe settings can still be saved.
    Click(form, "btnOK");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(DialogWidgets, TheDataLinkPromptEditsTestsAndCancels) {
    const std::string start = db_->ConnStr();
    {
        TfrmDataLink prompt(start);
        prompt.show();
        Click(prompt, "btnTest");
        EXPECT_THAT(TakeBoxes(), ::testing::ElementsAre(std::string("数据库连接|测试连接成功。")));
        Retype(prompt, "edtPassword", "wrong");
        Click(prompt, "btnTest");
        const std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Only the start of the text is compared, because the rest is the reason for the failure
        // and depends on the driver.
        EXPECT_EQ(boxes[0].rfind("数据库连接|测试连接失败：", 0), 0u) << boxes[0];
        Click(prompt, "btnCancel");
        // The password was edited before Cancel, so getting the start string back shows that the
        // edit was dropped.
        EXPECT_EQ(prompt.ConnectionString(), start);
    }
    TfrmDataLink prompt(start);
    prompt.show();
    Retype(prompt, "edtDatabase", "other");
    Click(prompt, "btnOK");
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    const std::string edited = prompt.ConnectionString();
    EXPECT_NE(edited.find("Database=other"), std::string::npos) << edited;
    // Putting the old database name back must give the start string byte for byte, which proves
    // that no other entry was touched, reordered or quoted anew.
    EXPECT_EQ(TStringMgr::ReplaceAll(edited, "Database=other", "Database=" + db_->Name()), start);
}

// The names of the controls Tab visits.
std::vector<QString> TabStops(QWidget& dialog, const std::vector<ui::Control>& controls) {
    // Asks the real widgets whether they are ticked and enabled, so the dialog must already be in
    // the state to be tested. The call is qualified because this function hides the shared
    // template of the same name.
    std::vector<QString> names;
    for (const ui::Control* c : test::TabStops(
             controls,
             [&](const ui::Control& r) { return Child<QAbstractButton>(dialog, r.name)->isChecked(); },
             [&](const ui::Control& r) { return Child<QWidget>(dialog, r.name)->isEnabled(); }))
        names.push_back(QString::fromUtf8(c->name));
    return names;
}

// Tab from the first stop round to it again, and Shift+Tab back.
void ExpectTabCycle(QWidget& dialog, const std::vector<QString>& stops) {
    QWidget* first = dialog.findChild<QWidget*>(stops.front());
    first->setFocus();
    // The index runs one past the end and wraps: with 3 stops the expected ones are 1, 2 and 0.
    // Each key goes to the widget that has the focus at that moment, so a wrong step also shows in
    // the ones after it.
    for (std::size_t i = 1; i <= stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(),
                  stops[i % stops.size()].toStdString())
            << "Tab " << i;
    }
    // The focus is on the first stop again, so the first step back must land on the last stop. The
    // index is unsigned and is therefore tested before it is lowered, which ends the loop after
    // stop 0.
    for (std::size_t i = stops.size(); i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), stops[i].toStdString())
            << "Shift+Tab " << i;
    }
}

TEST_F(DialogWidgets, TabAndShiftTabVisitEveryControlInTheTablesOrder) {
    // pipe "three" has a version of neither kind: its first version button stands in
    TVELDARConfig& config = Config(std::string(kPipes) + "Version=2\n");
    TfrmQORNSet form(Context(), config);
    form.show();
    // QApplication::focusWidget() reports a widget only within the active window, so the form is
    // made active before any key is sent.
    QApplication::setActiveWindow(&form);
    Child<QListWidget>(form, "lbPipe")->setCurrentRow(1);
    ASSERT_FALSE(Child<QAbstractButton>(form, "rbVersion10")->isChecked());
    ExpectTabCycle(form, TabStops(form, ui::ControlsOf(ui::TQORNSetForm::Rows())));
}

TEST_F(DialogWidgets, TheOtherDialogsTabThroughEveryControlAndKeepTabOutOfTheText) {
    ui::TWarnSetLogic logic({"130", G("堵了"), ""}, {{3, "1,t1;2,t2"}});
    TWarnfrm warn(logic);
    warn.show();
    QApplication::setActiveWindow(&warn);
    ExpectTabCycle(warn, TabStops(warn, ui::ControlsOf(ui::TWarnSetForm::Rows())));
    auto* text = Child<QTextEdit>(warn, "redtcontext");
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Tab);
    // A QTextEdit takes Tab as a character by default. Here the key must move the focus to the
    // next control and leave the text unchanged.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "lbSendPipe");
    EXPECT_EQ(text->toPlainText(), QStringLiteral("堵了"));

    TfrmDataLink prompt(db_->ConnStr());
    prompt.show();
    QApplication::setActiveWindow(&prompt);
    ExpectTabCycle(prompt, TabStops(prompt, ui::ControlsOf(ui::TDataLinkForm::Rows())));
}

// Enter presses OK with its checks wherever the focus is but on another
// button; Escape presses Cancel, from a number field too.
TEST_F(DialogWidgets, EnterPressesOkAndEscapeCancel) {
    TVELDARConfig& config = Config(kPipes);
    Context()->ServiceRunning = 1;
    TfrmQORNSet form(Context(), config);
    form.show();
    QApplication::setActiveWindow(&form);
    auto* name = Child<QLineEdit>(form, "edtPipeName");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_THAT(TakeBoxes(), ::testing::ElementsAre(std::string("警告|请在停止服务后再修改通道配置！")));
    EXPECT_EQ(Child<QListWidget>(form, "lbPipe")->count(), 2);  // no pipe added
    EXPECT_TRUE(form.isVisible());
    auto* month = Child<QLineEdit>(form, "edtMonthMax");
    month->setFocus();
    // The key is sent to the number field itself, so the field's filter for digits must let Escape
    // through to the dialog.
    QTest::keyClick(month, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);

    // The first form was cancelled, so the same config can serve a second one, this time with the
    // service stopped so that OK is accepted.
    Context()->ServiceRunning = 0;
    TfrmQORNSet again(Context(), config);
    again.show();
    QApplication::setActiveWindow(&again);
    auto* queue = Child<QLineEdit>(again, "edtQueueMax");
    queue->setFocus();
    queue->selectAll();
    QTest::keyClicks(queue, "7");
    // Key_Enter is the keypad's key and Key_Return, used above, the main one; both have to press
    // OK.
    QTest::keyClick(queue, Qt::Key_Enter);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(TVELDARConfig(IniPath()).Pipes().Items(0).QueueLength, 7);
}

// A real box, not the test seam: its text is never read as markup, its
// buttons speak Chinese.
TEST_F(DialogWidgets, MessageBoxesShowPlainTextAndChineseButtons) {
    // Removing the hook makes a real QMessageBox appear. The next test's SetUp installs the hook
    // again.
    vcl::SetMessageBoxHook({});
    TVELDARConfig& config = Config("[PipeSet0]\nPipeNO=1\nPipeName=<b>X</b><br>y\n");
    TfrmQORNSet form(Context(), config);
    form.show();
    WhenModal<QMessageBox>([](QMessageBox& box) {
        // This is the object name Qt gives the label that holds a message box's text.
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), QStringLiteral("确定要删除通道[<b>X</b><br>y]吗？"));
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "是(&Y)");
        EXPECT_EQ(box.button(QMessageBox::No)->text().toStdString(), "否(&N)");
        // Answers and closes the box, which lets the click on btnDel below return.
        box.button(QMessageBox::No)->click();
    });
    Click(form, "btnDel");
    EXPECT_EQ(Child<QListWidget>(form, "lbPipe")->count(), 1);  // answered No
}

// Under Xvfb (VELDAR_SCREENSHOT_DIR set by the test run) each dialog as drawn.
TEST_F(DialogWidgets, Screenshots) {
    const char* dir = std::getenv("VELDAR_SCREENSHOT_DIR");
    // An empty value counts as not set, so the test is skipped in both cases.
    if (!dir || !*dir) GTEST_SKIP() << "screenshots are taken under Xvfb only";
    std::filesystem::create_directories(dir);
    auto save = [dir](QWidget& w, const char* name) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // An exposed window may not have finished painting, so the picture is taken a little
        // later.
        QTest::qWait(200);
        const QString path = QString::fromUtf8(dir) + "/" + QString::fromUtf8(name);
        EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
        // A successful save could still leave a file with next to nothing in it, so the size is
        // checked too.
        EXPECT_GT(std::filesystem::file_size(path.toStdString()), 1000u);
    };
    // the first pipe, shown, with its warning ticked
    std::string pipes = kPipes;
    // The keys are inserted just before the second header and so end the first pipe's section.
    // Appended at the end they would belong to the second pipe.
    pipes.insert(pipes.find("[PipeSet1]"), "UseWarn=1\nJamWarnPipe=1,1;\n");
    TVELDARConfig& config = Config(pipes);
    ASSERT_TRUE(config.Pipes().Items(0).UseWarn);
    TfrmQORNSet form(Context(), config);
    save(form, "frmQORNSet.png");
    ui::TWarnSetLogic logic(config.Pipes().Items(0).WarnSet(),
                            ui::ReadChannelPipeLists(Context(), os::HostExecutableDir()));
    TWarnfrm warn(logic);
    save(warn, "Warnfrm.png");
    // A pipe without a connection string of its own would leave the prompt's fields blank in the
    // picture, so the test database's string stands in.
    TfrmDataLink prompt(config.Pipes().Items(0).ConnStr.empty() ? db_->ConnStr()
                                                                : config.Pipes().Items(0).ConnStr);
    save(prompt, "frmDataLink.png");
}

}  // namespace
}  // namespace veldar::test
