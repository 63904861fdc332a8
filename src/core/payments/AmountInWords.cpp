#include "AmountInWords.h"

#include <QStringList>

namespace {
const char* const kDigits[] = {"không", "một", "hai", "ba", "bốn", "năm", "sáu", "bảy", "tám", "chín"};
// Names of the groups of three digits from the right; beyond "nghìn tỷ" the names repeat on "tỷ".
const char* const kGroups[] = {"", "nghìn", "triệu", "tỷ", "nghìn tỷ", "triệu tỷ", "tỷ tỷ"};

QString digit(int d) {
    return QString::fromUtf8(kDigits[d]);
}

// One group of three digits; full: the group follows another, so its hundreds are read even when 0.
QStringList groupWords(int group, bool full) {
    const int h = group / 100, t = group / 10 % 10, u = group % 10;
    QStringList w;
    if (full || h > 0)
        w << digit(h) << QStringLiteral("trăm");
    const bool afterHundreds = !w.isEmpty();
    if (t == 0) {
        if (u == 0)
            return w;
        if (afterHundreds)
            w << QStringLiteral("linh");
        w << digit(u);
        return w;
    }
    if (t == 1) {
        w << QStringLiteral("mười");
    } else {
        w << digit(t) << QStringLiteral("mươi");
    }
    if (u == 1 && t >= 2)
        w << QStringLiteral("mốt");
    else if (u == 5)
        w << QStringLiteral("lăm");
    else if (u > 0)
        w << digit(u);
    return w;
}
} // namespace

QString amountInWords(qint64 amount) {
    // The magnitude as unsigned, so that the most negative amount has one too.
    quint64 rest = amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
    QStringList words;
    if (rest == 0) {
        words << digit(0);
    } else {
        int groups[7] = {};
        int n = 0;
        while (rest > 0) {
            groups[n++] = int(rest % 1000);
            rest /= 1000;
        }
        for (int i = n - 1; i >= 0; --i) {
            if (groups[i] == 0)
                continue;
            words << groupWords(groups[i], i != n - 1);
            if (i > 0)
                words << QString::fromUtf8(kGroups[i]);
        }
    }
    if (amount < 0)
        words.prepend(QStringLiteral("âm"));
    words << QStringLiteral("đồng");
    QString text = words.join(QLatin1Char(' '));
    text[0] = text[0].toUpper();
    return text;
}
