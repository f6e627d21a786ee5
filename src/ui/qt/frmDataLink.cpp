#include "ui/qt/frmDataLink.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "os/text.h"
#include "ui/qt/widgets.h"

namespace veldar::ui::qt {

TfrmDataLink::TfrmDataLink(const std::string& connStr, QWidget* parent) : QDialog(parent), link_(connStr) {
    setObjectName(QStringLiteral("frmDataLink"));
    setWindowTitle(QStringLiteral("数据库连接"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(SongTi(12));

    auto edit = [this](const char* name, const std::string& value) {
        auto* e = new QLineEdit(ToQt(value), this);
        e->setObjectName(QString::fromUtf8(name));
        e->setMinimumWidth(320);
        return e;
    };
    const TDataLinkFields& f = link_.Initial();
    cbProvider_ = new QComboBox(this);
    cbProvider_->setObjectName(QStringLiteral("cbProvider"));
    cbProvider_->setEditable(true);
    for (const TProviderChoice& c : ProviderChoices())
        cbProvider_->addItem(QString::fromUtf8(c.Label), QString::fromUtf8(c.Provider));
    const int known = cbProvider_->findData(ToQt(f.Provider), Qt::UserRole, Qt::MatchFixedString);
    if (known >= 0) {
        cbProvider_->setCurrentIndex(known);
    } else {
        cbProvider_->setEditText(ToQt(f.Provider));
    }
    edtDataSource_ = edit("edtDataSource", f.DataSource);
    edtDriver_ = edit("edtDriver", f.Driver);
    edtDatabase_ = edit("edtDatabase", f.Database);
    edtUser_ = edit("edtUser", f.User);
    edtPassword_ = edit("edtPassword", f.Password);
    edtPassword_->setEchoMode(QLineEdit::Password);
    edtOthers_ = edit("edtOthers", f.Others);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("提供程序"), cbProvider_);
    form->addRow(QStringLiteral("数据源"), edtDataSource_);
    form->addRow(QStringLiteral("ODBC驱动"), edtDriver_);
    form->addRow(QStringLiteral("数据库"), edtDatabase_);
    form->addRow(QStringLiteral("用户名"), edtUser_);
    form->addRow(QStringLiteral("密码"), edtPassword_);
    form->addRow(QStringLiteral("其他项"), edtOthers_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* test = buttons->addButton(QStringLiteral("测试连接"), QDialogButtonBox::ActionRole);
    test->setObjectName(QStringLiteral("btnTest"));
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(test, &QPushButton::clicked, this,
            [this] { Guarded([this] { TDataLink::TestAndShow(link_.Compose(Fields())); }); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        accepted_ = true;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}

TDataLinkFields TfrmDataLink::Fields() const {
    TDataLinkFields f;
    const int index = cbProvider_->currentIndex();
    const bool listed = index >= 0 && cbProvider_->currentText() == cbProvider_->itemText(index);
    f.Provider =
        FromQt(listed ? cbProvider_->itemData(index).toString() : cbProvider_->currentText().trimmed());
    f.DataSource = FromQt(edtDataSource_->text());
    f.Driver = FromQt(edtDriver_->text());
    f.Database = FromQt(edtDatabase_->text());
    f.User = FromQt(edtUser_->text());
    f.Password = FromQt(edtPassword_->text());
    f.Others = FromQt(edtOthers_->text());
    return f;
}

std::string TfrmDataLink::ConnectionString() const {
    return accepted_ ? link_.Compose(Fields()) : link_.Compose(link_.Initial());
}

}  // namespace veldar::ui::qt
