#include "PastedStudents.h"

#include "core/ValueText.h"

#include <QRegularExpression>
#include <cmath>

namespace studentlist {

namespace {
const QString kNotAReduction = QStringLiteral("không phải số phần trăm nguyên từ 0 đến 100");
} // namespace

bool readBirthDate(const QString& text, QDate& date) {
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})([/.\\-])(\\d{1,2})\\2(\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})([/.\\-])(\\d{1,2})\\2(\\d{1,2})$"));
    const QString t = text.trimmed();
    int d = 0, m = 0, y = 0;
    if (const QRegularExpressionMatch a = dayFirst.match(t); a.hasMatch()) {
        d = a.captured(1).toInt();
        m = a.captured(3).toInt();
        y = a.captured(4).toInt();
    } else if (const QRegularExpressionMatch b = yearFirst.match(t); b.hasMatch()) {
        y = b.captured(1).toInt();
        m = b.captured(3).toInt();
        d = b.captured(4).toInt();
    } else {
        return false;
    }
    // A four-digit year below 1900 is a typing slip (0215 for 2015), not a pupil's birth year.
    if (y < 1900 || !QDate::isValid(y, m, d))
        return false;
    date = QDate(y, m, d);
    return true;
}

bool readReduction(const QString& text, double& percent) {
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}(?:[.,]\\d+)?$"));
    QString t = text.trimmed();
    if (t.endsWith(u'%'))
        t = t.chopped(1).trimmed();
    if (!number.match(t).hasMatch())
        return false;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !isReduction(v))
        return false;
    percent = v;
    return true;
}

bool isReduction(double percent) {
    return percent >= 0 && percent <= 100 && percent == std::floor(percent);
}

QString typedReductionProblem(const QVariant& value) {
    if (value.isNull() || value.toString().isEmpty())
        return {};
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (ok && isReduction(v))
        return {};
    return QStringLiteral("Miễn giảm \"%1\" %2.")
        .arg(valuetext::displayText(value, valuetext::Kind::Number), kNotAReduction);
}

namespace {
QString columnTitle(const QString& field) {
    if (field == QLatin1String("MSHS"))
        return QStringLiteral("mã số học sinh");
    if (field == QLatin1String("HO_TEN"))
        return QStringLiteral("họ và tên");
    if (field == QLatin1String("NGAY_SINH"))
        return QStringLiteral("ngày sinh");
    return QStringLiteral("miễn giảm");
}
} // namespace

PastedRows readPastedStudents(const QList<QStringList>& lines, const QStringList& fields,
                              const QHash<QString, int>& maxLength) {
    PastedRows out;
    for (int i = 0; i < lines.size(); ++i) {
        const int line = i + 1;
        const QStringList& cells = lines[i];
        NewStudent row;
        bool any = false;
        for (int c = 0; c < cells.size() && c < fields.size(); ++c) {
            const QString value = cells[c].trimmed().normalized(QString::NormalizationForm_C);
            if (value.isEmpty())
                continue;
            any = true;
            const QString& field = fields[c];
            const auto refuse = [&](const QString& why) {
                out.problems
                    << QStringLiteral("Dòng %1: %2 \"%3\" %4.").arg(line).arg(columnTitle(field), value, why);
            };
            if (field == QLatin1String("NGAY_SINH")) {
                QDate d;
                if (readBirthDate(value, d))
                    row.ngaySinh = d;
                else
                    refuse(QStringLiteral("không phải ngày hợp lệ (dd/mm/yyyy)"));
            } else if (field == QLatin1String("MIEN_GIAM")) {
                double v = 0;
                if (readReduction(value, v))
                    row.mienGiam = v;
                else
                    refuse(kNotAReduction);
            } else {
                const int width = maxLength.value(field, 0);
                if (width > 0 && value.size() > width)
                    refuse(QStringLiteral("dài quá %1 ký tự").arg(width));
                else if (field == QLatin1String("MSHS"))
                    row.mshs = value;
                else
                    row.hoTen = value;
            }
        }
        if (!any)
            continue;
        out.rows << row;
        out.lineOf << line;
    }
    return out;
}

void checkPastedCodes(PastedRows& pasted, const QHash<QString, QString>& taken, const QString& thang) {
    QHash<QString, int> firstLine; // code → the pasted line that has it first
    for (int i = 0; i < pasted.rows.size(); ++i) {
        const QString code = pasted.rows[i].mshs.toString();
        if (code.isEmpty())
            continue;
        const int line = pasted.lineOf.value(i);
        if (const auto had = taken.constFind(codeKey(code)); had != taken.constEnd())
            pasted.problems
                << QStringLiteral("Dòng %1: %2").arg(line).arg(codeTakenMessage(code, *had, thang));
        else if (const auto earlier = firstLine.constFind(codeKey(code)); earlier != firstLine.constEnd())
            pasted.problems << QStringLiteral("Dòng %1: Mã học sinh %2 đã có ở dòng %3.")
                                   .arg(line)
                                   .arg(code)
                                   .arg(*earlier);
        else
            firstLine.insert(codeKey(code), line);
    }
}

QString pasteRefusedMessage(const QStringList& problems) {
    constexpr int shown = 10;
    QStringList text = problems.mid(0, shown);
    if (problems.size() > shown)
        text << QStringLiteral("... và %1 giá trị khác.").arg(problems.size() - shown);
    text << QStringLiteral("Chưa dán dòng nào: hãy sửa các giá trị trên rồi dán lại.");
    return text.join(u'\n');
}

} // namespace studentlist
