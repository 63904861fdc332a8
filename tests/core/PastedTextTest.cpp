#include "core/PastedText.h"

#include <gtest/gtest.h>

// Text copied from a spreadsheet: lines on CR/LF, values on tabs, quoted cells whole, NFC, no trailing
// empty lines.
TEST(PastedText, SplitsLinesTabsAndQuotedCells) {
    const QString nfd = QString("Nguye\u0302\u0303n").normalized(QString::NormalizationForm_D);
    struct Case {
        QString text;
        QList<QStringList> lines;
    } cases[] = {
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
        {"a\n\n", {{"a"}}},
        {"a\t\tc\n", {{"a", "", "c"}}},
        {"\"x\ty\"\tz\n\"hai\ndòng\"\tq", {{"x\ty", "z"}, {"hai\ndòng", "q"}}},
        {"\"Bé \"\"Na\"\"\"\t1", {{"Bé \"Na\"", "1"}}},
        {"\"mở\tdở", {{"\"mở", "dở"}}},
        {nfd + "\t1", {{QString("Nguyễn"), "1"}}},
        {"", {}},
        {"\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(splitPastedText(c.text), c.lines);
    }
}
