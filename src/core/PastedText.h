#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Splits text pasted from a spreadsheet into lines of values: lines on CR, LF or CRLF, values on tabs,
// cells a spreadsheet quoted (holding a tab, a line break or a quote) kept whole, the text put in NFC,
// and empty lines at the end left out.
QList<QStringList> splitPastedText(const QString& text);
