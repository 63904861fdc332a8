#include "PastedText.h"

QList<QStringList> splitPastedText(const QString& text) {
    QList<QStringList> lines;
    QStringList line;
    QString cell;
    const QString src = text.normalized(QString::NormalizationForm_C);
    const int n = int(src.size());
    int i = 0;
    bool cellStart = true;
    while (i < n) {
        const QChar c = src[i];
        if (cellStart && c == QLatin1Char('"')) {
            // A cell a spreadsheet quoted (it holds a tab, a line break or a quote).
            int j = i + 1;
            QString quoted;
            bool closed = false;
            while (j < n) {
                if (src[j] == QLatin1Char('"')) {
                    if (j + 1 < n && src[j + 1] == QLatin1Char('"')) {
                        quoted += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                quoted += src[j++];
            }
            const bool atEnd = j >= n || src[j] == QLatin1Char('\t') || src[j] == QLatin1Char('\r') ||
                               src[j] == QLatin1Char('\n');
            if (closed && atEnd) {
                cell = quoted;
                i = j;
                cellStart = false;
                continue;
            }
        }
        cellStart = false;
        if (c == QLatin1Char('\t')) {
            line << cell;
            cell.clear();
            cellStart = true;
            ++i;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            line << cell;
            cell.clear();
            lines << line;
            line.clear();
            cellStart = true;
            i += (c == QLatin1Char('\r') && i + 1 < n && src[i + 1] == QLatin1Char('\n')) ? 2 : 1;
        } else {
            cell += c;
            ++i;
        }
    }
    if (!cell.isEmpty() || !line.isEmpty())
        lines << (line << cell);
    // Spreadsheets end the copied text with a line break; empty lines at the end carry nothing.
    while (!lines.isEmpty() && lines.last().join(QString()).trimmed().isEmpty())
        lines.removeLast();
    return lines;
}
