#include "MonthEdit.h"

#include "core/Calendar.h"

#include <QFocusEvent>
#include <QRegularExpression>

namespace {
constexpr int kFirstYear = 2000, kLastYear = 2099;
} // namespace

MonthEdit::MonthEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(10);
    connect(this, &QLineEdit::editingFinished, this, &MonthEdit::showAsLabel);
}

std::optional<MonthEdit::Month> MonthEdit::read(const QString& text) {
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2}|\\d{4})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = digitsOnly.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int thang = m.captured(1).toInt();
    int nam = m.captured(2).toInt();
    if (m.captured(2).size() == 2)
        nam += kFirstYear;
    if (thang < 1 || thang > 12 || nam < kFirstYear || nam > kLastYear)
        return std::nullopt;
    return Month{thang, nam};
}

bool MonthEdit::lacksYear(const QString& text) {
    static const QRegularExpression noYear(QStringLiteral("^\\d{0,2}[/.-]?$"));
    return noYear.match(text.trimmed()).hasMatch();
}

QString MonthEdit::monthText() const {
    const std::optional<Month> m = month();
    return m ? monthLabel(m->thang, m->nam) : text();
}

void MonthEdit::setMonth(int thang, int nam) {
    setText(monthLabel(thang, nam));
}

void MonthEdit::clearMonth() {
    setText(QString());
}

void MonthEdit::showAsLabel() {
    if (month())
        setText(monthText());
}

void MonthEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Coming in from the keyboard (or back from a message), what is typed replaces the month shown; a
    // click places the cursor.
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
}
