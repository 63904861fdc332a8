#include "DatabaseLocationDialog.h"

#include "core/Connection.h"
#include "core/ConnectionFailure.h"
#include "core/DatabaseLocation.h"
#include "core/DbError.h"
#include "core/SqlText.h"
#include "ui/framework/Messages.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr char kProbe[] = "select count(*) from RDB$DATABASE";
}

DatabaseLocationDialog::DatabaseLocationDialog(const QString& appPath, QWidget* parent, const QString& inUse)
    : BaseDialog(parent), m_appPath(appPath), m_settings(ConnectionSettings::load()) {
    setObjectName(QStringLiteral("DatabaseLocationDialog"));
    setWindowTitle(QStringLiteral("Nơi đặt cơ sở dữ liệu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(24, 16, 24, 8);
    grid->setHorizontalSpacing(12);
    QString place = inUse;
    if (place.isEmpty()) {
        try {
            place = DatabaseLocation::parse(m_settings.databaseLocation).connectionString(m_appPath);
        } catch (const AppError&) {
            place = QStringLiteral("(chưa đặt được)");
        }
    }
    auto* placeInUse = new QLabel(QStringLiteral("Đang dùng: ") + place, clientArea());
    placeInUse->setObjectName(QStringLiteral("placeInUseLabel"));
    placeInUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    placeInUse->setWordWrap(true);
    grid->addWidget(placeInUse, 0, 0, 1, 2);
    auto* hint =
        new QLabel(QStringLiteral("Để trống: tệp của máy này, chỉ máy này dùng (%1).\n"
                                  "Một tệp khác trên máy này: đường dẫn đầy đủ của tệp.\n"
                                  "Máy chủ Firebird: máy_chủ:đường_dẫn hoặc máy_chủ/cổng:đường_dẫn,\n"
                                  "ví dụ 192.168.1.10:/var/lib/firebird/3.0/data/TAVO.FDB")
                       .arg(DatabaseLocation::localFile(m_appPath)),
                   clientArea());
    hint->setWordWrap(true);
    grid->addWidget(hint, 1, 0, 1, 2);

    m_locationEdit = new QLineEdit(m_settings.databaseLocation, clientArea());
    m_locationEdit->setObjectName(QStringLiteral("locationEdit"));
    m_userEdit = new QLineEdit(m_settings.userName, clientArea());
    m_userEdit->setObjectName(QStringLiteral("userNameEdit"));
    m_passwordEdit = new QLineEdit(clientArea());
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    const std::pair<const char*, QLineEdit*> rows[] = {{"&Nơi đặt", m_locationEdit},
                                                       {"&Tên người dùng", m_userEdit},
                                                       {"&Mật khẩu (để thử)", m_passwordEdit}};
    int row = 2;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), clientArea());
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    m_tryButton = new QPushButton(QStringLiteral("T&hử kết nối"), clientArea());
    m_tryButton->setObjectName(QStringLiteral("tryButton"));
    grid->addWidget(m_tryButton, row, 1, Qt::AlignLeft);
    m_result = new QLabel(clientArea());
    m_result->setObjectName(QStringLiteral("resultLabel"));
    m_result->setWordWrap(true);
    grid->addWidget(m_result, row + 1, 0, 1, 2);
    grid->setRowStretch(row + 2, 1);
    resize(620, 340);

    connectGuarded(m_tryButton, &QPushButton::clicked, this, [this] { tryConnection(); });
    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { saveAndClose(); });
    guarded(this, [this] { finishCreation(); });
}

void DatabaseLocationDialog::tryConnection() {
    const DatabaseLocation location = DatabaseLocation::parse(m_locationEdit->text());
    // A connection of its own: the program's stays where it is until the next start.
    Connection probe;
    probe.setDatabase(location.connectionString(m_appPath));
    probe.setUserName(m_userEdit->text().trimmed());
    probe.setPassword(m_passwordEdit->text());
    try {
        probe.scalar(sqlText(kProbe));
    } catch (const DbError& e) {
        m_result->setText(QStringLiteral("Không kết nối được."));
        Messages::error(this, e.message(), e.details());
        return;
    }
    probe.close();
    m_result->setText(QStringLiteral("Kết nối được tới cơ sở dữ liệu."));
}

void DatabaseLocationDialog::saveAndClose() {
    const DatabaseLocation location = DatabaseLocation::parse(m_locationEdit->text());
    m_settings.databaseLocation = location.text();
    if (!m_userEdit->text().trimmed().isEmpty())
        m_settings.userName = m_userEdit->text().trimmed();
    m_settings.save();
    accept();
}

void DatabaseLocationDialog::openFromMenu(QWidget* parent, const QString& inUse) {
    DatabaseLocationDialog window(QCoreApplication::applicationDirPath(), parent, inUse);
    if (window.exec() == QDialog::Accepted)
        Messages::information(parent, QStringLiteral("Nơi đặt cơ sở dữ liệu mới được dùng từ lần mở chương "
                                                     "trình sau."));
}
