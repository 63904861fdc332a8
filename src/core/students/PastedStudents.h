#pragma once

#include "StudentList.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Reading student rows pasted from a spreadsheet, before anything is written.
namespace studentlist {

// Birth dates as dd/mm/yyyy, d/m/yyyy (also with "." or "-") or yyyy-mm-dd; false when not a real date.
bool readBirthDate(const QString& text, QDate& date);
// Reductions as "50", "50%", "12,5" or "12.5", from 0 to 100; false otherwise.
bool readReduction(const QString& text, double& percent);

struct PastedRows {
    QVector<NewStudent> rows; // one per line that has a value, in the order pasted
    QVector<int> lineOf;      // the pasted line (from 1) of each row
    QStringList problems;     // one text per value that cannot be read, naming its line
    bool ok() const { return problems.isEmpty(); }
};

// Reads the lines of a paste whose values go, from the first, to `fields` (student columns from the grid's
// focused one on: MSHS, HO_TEN, NGAY_SINH, MIEN_GIAM). Values beyond the last field are ignored, lines with
// no value at all are skipped, each value is trimmed and put in NFC. `maxLength` gives the width of the
// text columns. Every line is read: the result names all values that cannot be stored.
PastedRows readPastedStudents(const QList<QStringList>& lines, const QStringList& fields,
                              const QHash<QString, int>& maxLength = {});

// The message that tells the user nothing was pasted and why.
QString pasteRefusedMessage(const QStringList& problems);

} // namespace studentlist
