#include "MonthEdit.h"

#include <QValidator>

namespace {
// Lets through what can still become a month 01..12; the year digits are free.
class MonthValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        if (input.size() != 7)
            return Intermediate;
        const QChar m1 = input[0], m2 = input[1];
        if (m1.isDigit() && m1 > u'1')
            return Invalid;
        if (m1.isDigit() && m2.isDigit()) {
            const int m = (m1.unicode() - u'0') * 10 + (m2.unicode() - u'0');
            if (m < 1 || m > 12) {
                // A new first digit over an old second one (1 over 09): keep the digit, drop the old one.
                if (pos != 1)
                    return Invalid;
                input[1] = u' ';
            }
        }
        for (int i : {0, 1, 5, 6})
            if (!input[i].isDigit())
                return Intermediate;
        return Acceptable;
    }
};
} // namespace

const QString MonthEdit::EmptyText = QStringLiteral("  /20  ");

MonthEdit::MonthEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/\\2\\099; "));
    setValidator(new MonthValidator(this));
}

void MonthEdit::setMonth(int thang, int nam) {
    setText(QStringLiteral("%1/%2").arg(thang, 2, 10, QChar(u'0')).arg(nam % 100 + 2000));
}

void MonthEdit::clearMonth() {
    setText(QString());
}

bool MonthEdit::isComplete() const {
    return hasAcceptableInput();
}
