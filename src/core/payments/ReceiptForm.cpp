#include "ReceiptForm.h"

#include <QSettings>

namespace {
constexpr char kFormNumberKey[] = "Receipt/FormNumber";
constexpr char kRegulationKey[] = "Receipt/Regulation";

} // namespace

ReceiptForm ReceiptForm::defaults() {
    return {
        QStringLiteral("C40-BB"),
        QStringLiteral("(Ban hành kèm theo Thông tư số 107/2017/TT-BTC ngày 10/10/2017 của Bộ Tài chính)")};
}

ReceiptForm ReceiptForm::load() {
    const QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TAVO"),
                      QStringLiteral("TAVO"));
    ReceiptForm form = defaults();
    const QString number = s.value(QLatin1String(kFormNumberKey)).toString().trimmed();
    const QString regulation = s.value(QLatin1String(kRegulationKey)).toString().trimmed();
    if (!number.isEmpty())
        form.formNumber = number.left(kFormNumberLength);
    if (!regulation.isEmpty())
        form.regulation = regulation.left(kRegulationLength);
    return form;
}

void ReceiptForm::save() const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TAVO"), QStringLiteral("TAVO"));
    s.setValue(QLatin1String(kFormNumberKey), formNumber.trimmed());
    s.setValue(QLatin1String(kRegulationKey), regulation.trimmed());
    s.sync();
}
