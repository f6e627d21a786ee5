/*
 * Builds a Qt dialog from a form's control table and serves as the view through which the form
 * reads and changes it. Build makes the widgets and menu items in table order, wires their signals
 * to the form's Act and then calls Start; the form answers through Text, SetRows and the like,
 * which find a widget by id and do nothing, or return an empty result, when it is not of a kind
 * they handle. Text passes between form and view in code page 936, while the table's own strings
 * are UTF-8.
 */
#include "ui/qt/table_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

#include "os/paths.h"
#include "os/text.h"

namespace veldar::ui::qt {
namespace {

constexpr int kFontPixels = 12;
constexpr int kMemoFontPixels = 14;  // the warning text is drawn larger
constexpr int kRowHeight = 16;
// Dynamic properties keep what later calls must know about a widget: eventFilter reads its key
// filter, SetRows whether its rows have check boxes.
const char* const kKeysProperty = "veldarKeys";
const char* const kTicksProperty = "veldarTicks";

QString ToQt(const std::string& cp936) {
    return QString::fromStdString(os::Cp936ToUtf8(cp936));
}

std::string FromQt(const QString& text) {
    return os::Utf8ToCp936(text.toStdString());
}

// "宋体", or the nearest font that has its characters.
QFont SongTi(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    // Pixels rather than points, because the table's positions and sizes are in pixels as well.
    font.setPixelSize(pixelSize);
    return font;
}

QString Utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// Of a frame's radio buttons Tab stops at the ticked one, or at the first
// when none is ticked, as in a Windows dialog; arrows move within the frame.
void FixRadioStops(QWidget& frame) {
    // Direct children only, so the radio buttons of a nested frame keep a stop of their own.
    const QList<QRadioButton*> radios = frame.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    if (radios.isEmpty()) return;
    QRadioButton* stop = radios.front();
    for (QRadioButton* radio : radios)
        if (radio->isChecked()) stop = radio;
    for (QRadioButton* radio : radios)
        radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

TableDialog::TableDialog(QWidget* parent) : QDialog(parent) {}

// Keeps a pointer to `form`, which must be fully constructed and stay alive while the widgets can
// raise actions. The dialogs therefore hold it as a member and call this from the constructor's
// body.
void TableDialog::Build(TTableForm& form) {
    form_ = &form;
    const FormTable& table = form.Table();
    setObjectName(Utf8(table.name));
    setWindowTitle(Utf8(table.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint |
                   (table.resizable ? Qt::WindowFlags() : Qt::MSWindowsFixedSizeDialogHint));
    if (table.resizable) {
        resize(table.width, table.height);
        // The table's size is also the minimum, so the growth worked out in resizeEvent does not
        // go below zero.
        setMinimumSize(table.width, table.height);
    } else {
        setFixedSize(table.width, table.height);
    }
    // Set before the widgets are made: they inherit it, and Make measures captions with it.
    setFont(SongTi(kFontPixels));
    const std::string icon = HostIconPath();
    if (!icon.empty()) setWindowIcon(QIcon(QFile::decodeName(os::SystemPath(icon).c_str())));

    QWidget* previous = nullptr;
    for (const Control& c : table.controls) {
        QWidget* widget = Make(c);
        // Frames, captions and menu items are no tab stops, so the chain skips them: in the
        // channel dialog it runs from btnDel past grpBasic and a caption to edtDBStr.
        if (!widget || c.kind == ControlKind::Group || c.kind == ControlKind::Label) continue;
        // the table's order is the tab order
        if (previous) setTabOrder(previous, widget);
        previous = widget;
    }
    // Comes last, when the widget of each id can be found.
    form.Start(*this);
}

QWidget* TableDialog::Make(const Control& c) {
    if (c.kind == ControlKind::MenuItem) {
        // The owner must stand before its menu items in the table, as only widgets already made
        // are found. The first item creates the owner's context menu, and later ones with the same
        // group join it.
        QWidget* owner = Widget(c.group);
        QMenu*& menu = menus_[c.group];
        if (!menu) {
            menu = new QMenu(this);
            owner->setContextMenuPolicy(Qt::CustomContextMenu);
            // `menu` is captured by copy, so the lambda holds the pointer itself and not a
            // reference into menus_, whose slots may move as it grows.
            connect(owner, &QWidget::customContextMenuRequested, this,
                    [menu, owner](const QPoint& at) { menu->exec(owner->mapToGlobal(at)); });
        }
        QAction* item = menu->addAction(Utf8(c.caption));
        item->setObjectName(Utf8(c.name));
        connect(item, &QAction::triggered, this, [this, id = c.id] { form_->Act(*this, id); });
        return nullptr;
    }
    QWidget* parent = c.group ? Widget(c.group) : this;
    QWidget* widget = nullptr;
    switch (c.kind) {
        case ControlKind::Label:
            widget = new QLabel(Utf8(c.caption), parent);
            break;
        case ControlKind::Group:
            widget = new QGroupBox(Utf8(c.caption), parent);
            break;
        case ControlKind::Edit:
        case ControlKind::Password:
        case ControlKind::ReadOnly: {
            auto* edit = new QLineEdit(parent);
            if (c.kind == ControlKind::Password) edit->setEchoMode(QLineEdit::Password);
            if (c.kind == ControlKind::ReadOnly) {
                // Disabling it as well greys the field and takes it out of the Tab order.
                edit->setReadOnly(true);
                edit->setEnabled(false);
            }
            widget = edit;
            break;
        }
        case ControlKind::Memo: {
            auto* memo = new QTextEdit(parent);
            memo->setAcceptRichText(false);
            // Tab moves on, as in every other field
            memo->setTabChangesFocus(true);
            memo->setFont(SongTi(kMemoFontPixels));
            widget = memo;
            break;
        }
        case ControlKind::List:
        case ControlKind::CheckList: {
            auto* list = new QListWidget(parent);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setProperty(kTicksProperty, c.kind == ControlKind::CheckList);
            widget = list;
            break;
        }
        case ControlKind::Combo: {
            auto* combo = new QComboBox(parent);
            // Editable, so that a value outside the list can be shown and typed.
            combo->setEditable(true);
            widget = combo;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(Utf8(c.caption), parent);
            button->setDefault(c.isDefault);
            widget = button;
            break;
        }
        case ControlKind::Browse: {
            auto* button = new QToolButton(parent);
            // The icon takes the place of the caption, which is not used for this kind.
            button->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
            widget = button;
            break;
        }
        case ControlKind::Check:
            widget = new QCheckBox(Utf8(c.caption), parent);
            break;
        case ControlKind::Radio:
            widget = new QRadioButton(Utf8(c.caption), parent);
            break;
        case ControlKind::MenuItem:
            return nullptr;
    }
    if (c.name) widget->setObjectName(Utf8(c.name));
    if (c.hint) widget->setToolTip(Utf8(c.hint));
    // A width of 0 asks for the size of the content: a caption at {10, 24, 0, 0} is moved to (10,
    // 24) and fitted to its text.
    if (c.at.width > 0) {
        widget->setGeometry(c.at.x, c.at.y, c.at.width, c.at.height);
    } else {
        widget->move(c.at.x, c.at.y);
        widget->adjustSize();
    }
    if (c.keys != KeyFilter::Any) {
        widget->setProperty(kKeysProperty, static_cast<int>(c.keys));
        widget->installEventFilter(this);
    }
    // Captions carry id 0 and stay out of the map, so no lookup by id reaches them.
    if (c.id) widgets_.insert(c.id, widget);
    Wire(c, widget);
    return widget;
}

// Only buttons and lists raise actions; text fields and combos are simply read when some action
// runs.
void TableDialog::Wire(const Control& c, QWidget* widget) {
    const int id = c.id;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // `clicked` follows the user's click and not setChecked, so a form can set its boxes
        // without starting another action.
        connect(button, &QAbstractButton::clicked, this, [this, id] { form_->Act(*this, id); });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (c.kind == ControlKind::CheckList) {
            // Passes the row that was ticked, which need not be the current one.
            connect(list, &QListWidget::itemChanged, this,
                    [this, id, list](QListWidgetItem* item) { form_->Act(*this, id, list->row(item)); });
        } else {
            connect(list, &QListWidget::currentRowChanged, this, [this, id] { form_->Act(*this, id); });
            // a click on the entry already selected is an action too
            connect(list, &QListWidget::itemClicked, this, [this, id, list](QListWidgetItem* item) {
                // A click on another entry raises currentRowChanged first and then arrives here,
                // so Act may run twice for it and must bear the repetition. If the first run moved
                // the current row elsewhere, the click is dropped.
                if (list->row(item) == list->currentRow()) form_->Act(*this, id);
            });
        }
    }
}

QWidget* TableDialog::Widget(int id) const {
    return widgets_.value(id, nullptr);
}

bool TableDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const auto keys = static_cast<KeyFilter>(watched->property(kKeysProperty).toInt());
        // Keys without text, such as the arrows, pass through. Others are judged by their first
        // character, control characters like Backspace's included, and returning true swallows the
        // key.
        if (!text.isEmpty() && !CharacterAccepted(keys, text.front().unicode())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TableDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize can arrive before Build has set form_.
    if (!form_ || !form_->Table().resizable) return;
    // Growth is reckoned from the table's size, not from the last one, so repeated resizing adds
    // up no error: a table width of 400 at 450 gives dw = 50.
    const int dw = width() - form_->Table().width, dh = height() - form_->Table().height;
    for (const Control& c : form_->Table().controls) {
        if (c.grow == Grow::None) continue;
        const Rect r = Placed(c, dw, dh);
        if (QWidget* widget = Widget(c.id)) widget->setGeometry(r.x, r.y, r.width, r.height);
    }
}

std::string TableDialog::Text(int id) const {
    QWidget* w = Widget(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return FromQt(edit->text());
    if (auto* memo = qobject_cast<QTextEdit*>(w)) return FromQt(memo->toPlainText());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQt(combo->currentText());
    return {};
}

void TableDialog::SetText(int id, const std::string& cp936) {
    QWidget* w = Widget(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(ToQt(cp936));
    if (auto* memo = qobject_cast<QTextEdit*>(w)) memo->setPlainText(ToQt(cp936));
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Selecting a listed text keeps the combo's index in step with it. For any other text only
        // the edit line changes, and CurrentRow still gives the earlier index.
        const int listed = combo->findText(ToQt(cp936));
        if (listed >= 0) {
            combo->setCurrentIndex(listed);
        } else {
            combo->setEditText(ToQt(cp936));
        }
    }
}

void TableDialog::InsertText(int id, const std::string& cp936) {
    QWidget* w = Widget(id);
    // textCursor() returns a copy, yet inserting through it changes the document. Selected text is
    // replaced, as it is in a line edit.
    if (auto* memo = qobject_cast<QTextEdit*>(w)) memo->textCursor().insertText(ToQt(cp936));
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->insert(ToQt(cp936));
}

bool TableDialog::Checked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Widget(id));
    return button && button->isChecked();
}

void TableDialog::SetChecked(int id, bool on) {
    auto* button = qobject_cast<QAbstractButton*>(Widget(id));
    if (!button) return;
    // an exclusive radio button is unticked only with its exclusivity off
    const bool exclusive = button->autoExclusive();
    // With exclusivity off, ticking this button does not untick its neighbours either, so the
    // caller has to set each radio button of the frame.
    button->setAutoExclusive(false);
    button->setChecked(on);
    button->setAutoExclusive(exclusive);
    if (qobject_cast<QRadioButton*>(button)) FixRadioStops(*button->parentWidget());
}

void TableDialog::Enable(int id, bool on) {
    if (QWidget* w = Widget(id)) w->setEnabled(on);
}

void TableDialog::SetRows(int id, const std::vector<std::string>& cp936) {
    QWidget* w = Widget(id);
    // Clearing and filling would otherwise emit row and item changes and call Act on a half-filled
    // list. A null widget is accepted here.
    const QSignalBlocker quiet(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->clear();
        for (const std::string& text : cp936) combo->addItem(ToQt(text));
        return;
    }
    auto* list = qobject_cast<QListWidget*>(w);
    if (!list) return;
    const bool ticks = list->property(kTicksProperty).toBool();
    list->clear();
    for (const std::string& text : cp936) {
        auto* item = new QListWidgetItem(ToQt(text), list);
        item->setSizeHint(QSize(0, kRowHeight));
        if (ticks) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Qt draws the box only once a check state is set; the flag alone does not show it.
            item->setCheckState(Qt::Unchecked);
        }
    }
}

int TableDialog::CurrentRow(int id) const {
    if (auto* list = qobject_cast<QListWidget*>(Widget(id))) return list->currentRow();
    if (auto* combo = qobject_cast<QComboBox*>(Widget(id))) return combo->currentIndex();
    // -1 also stands for "no current row" in the two kinds above.
    return -1;
}

void TableDialog::SetCurrentRow(int id, int row) {
    auto* list = qobject_cast<QListWidget*>(Widget(id));
    if (!list) return;
    // Without this, a refresh that sets the row would call Act, which refreshes again.
    const QSignalBlocker quiet(list);
    list->setCurrentRow(row);
    // Current row and selection are separate in Qt, so the highlight is cleared as well when there
    // is no row.
    if (row < 0) list->clearSelection();
}

bool TableDialog::RowTicked(int id, int row) const {
    auto* list = qobject_cast<QListWidget*>(Widget(id));
    return list && list->item(row) && list->item(row)->checkState() == Qt::Checked;
}

void TableDialog::SetRowTicked(int id, int row, bool on) {
    auto* list = qobject_cast<QListWidget*>(Widget(id));
    // item() gives null for a row outside the list, so such a row is ignored.
    if (!list || !list->item(row)) return;
    const QSignalBlocker quiet(list);
    list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TableDialog::Close(bool ok) {
    // Ends exec() with this result and hides the dialog without destroying a caller's local one,
    // so its form can still be asked for the edited text.
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace veldar::ui::qt
