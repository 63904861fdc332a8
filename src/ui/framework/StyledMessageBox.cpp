#include "StyledMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
struct ButtonDef {
    MsgDlgBtn kind;
    const char* caption;
    int result;
};
// The fixed order of the box's buttons.
const ButtonDef kButtons[] = {
    {mbOK, "&Quay ra", mrOk},
    {mbCancel, "&Hủy bỏ", mrCancel},
    {mbYes, "Có", mrYes},
    {mbNo, "&Không", mrNo},
    {mbAbort, "Hủy bỏ", mrAbort},
    {mbRetry, "Thử lại", mrRetry},
    {mbIgnore, "Bỏ qua", mrIgnore},
    {mbAll, "Tất cả", mrAll},
    {mbNoToAll, "Bỏ qua tất cả", mrNoToAll},
    {mbYesToAll, "Đồng ý tất cả", mrYesToAll},
    {mbHelp, "Trợ giúp", mrNone},
};
} // namespace

int runStyledMessage(QWidget* parent, const MessageRequest& request) {
    QWidget* owner = parent;
    if (!owner)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QMainWindow")) {
                owner = w;
                break;
            }
    QDialog dlg(owner ? owner : QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("MessageDlgEx"));
    dlg.setWindowTitle(request.title);
    dlg.setMinimumWidth(320);
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(0, 0, 0, 10);
    auto* title = new QLabel(request.title, &dlg);
    title->setObjectName(QStringLiteral("titleBand"));
    title->setAlignment(Qt::AlignCenter);
    QFont tf = title->font();
    tf.setPointSize(14);
    tf.setBold(true);
    title->setFont(tf);
    title->setAutoFillBackground(true);
    title->setStyleSheet(QStringLiteral("QLabel{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                                        "stop:0 rgb(255,217,170),stop:1 rgb(255,187,110));padding:6px;}"));
    layout->addWidget(title);
    auto* text = new QLabel(request.text, &dlg);
    text->setObjectName(QStringLiteral("message"));
    QFont mf = text->font();
    mf.setPointSize(11);
    text->setFont(mf);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(text);
    // The engine's own words, for whoever helps the office: shown only when asked for.
    QPlainTextEdit* details = nullptr;
    if (!request.details.isEmpty()) {
        details = new QPlainTextEdit(request.details, &dlg);
        details->setObjectName(QStringLiteral("details"));
        details->setReadOnly(true);
        details->setMaximumHeight(120);
        details->hide();
        layout->addWidget(details);
    }
    auto* row = new QHBoxLayout;
    if (details) {
        auto* more = new QPushButton(QStringLiteral("Chi tiết…"), &dlg);
        more->setObjectName(QStringLiteral("detailsButton"));
        more->setAutoDefault(false);
        QObject::connect(more, &QPushButton::clicked, details, [details, &dlg] {
            details->setVisible(!details->isVisible());
            dlg.adjustSize();
        });
        row->addWidget(more);
    }
    row->addStretch();
    // Closing the box without a button counts as Cancel.
    int result = mrCancel;
    // The default is the requested button's place among the shown ones; the first when it is not shown.
    int defaultIndex = 0;
    QList<QPushButton*> added;
    for (const ButtonDef& b : kButtons) {
        if (!(request.buttons & b.kind))
            continue;
        if (b.kind == request.defaultButton)
            defaultIndex = int(added.size());
        auto* btn = new QPushButton(QString::fromUtf8(b.caption), &dlg);
        btn->setMinimumWidth(80);
        const int code = b.result;
        QObject::connect(btn, &QPushButton::clicked, &dlg, [&dlg, &result, code] {
            result = code;
            dlg.done(code);
        });
        row->addWidget(btn);
        added << btn;
    }
    row->addStretch();
    layout->addLayout(row);
    if (!added.isEmpty()) {
        added[defaultIndex]->setDefault(true);
        added[defaultIndex]->setFocus();
    }
    dlg.adjustSize();
    if (!request.centred)
        dlg.move(request.x, request.y);
    else if (QScreen* screen = dlg.screen())
        dlg.move(screen->availableGeometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    dlg.exec();
    return result;
}

int styledMessageAt(const QString& title, const QString& text, MsgDlgType, MsgDlgButtons buttons, int x,
                    int y, MsgDlgBtn defaultButton, int position) {
    MessageRequest r;
    r.kind = MessageRequest::Styled;
    r.title = title;
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    r.centred = position != poDesigned;
    r.x = x;
    r.y = y;
    return Messages::show(nullptr, r);
}

int styledMessage(MsgDlgBtn defaultButton, const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                  const QString& title) {
    return styledMessageAt(title, text, type, buttons, 0, 0, defaultButton, poScreenCenter);
}
