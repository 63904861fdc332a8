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
// A reduction is a whole percentage from 0 to 100: the collection sheet applies whole percentages.
bool isReduction(double percent);
// Reductions as "50" or "50%"; false unless isReduction ("12,5" is read, then refused as not whole).
bool readReduction(const QString& text, double& percent);
// What is wrong with a reduction typed in the list, naming it as it shows; empty when it can be stored. An
// empty cell can.
QString typedReductionProblem(const QVariant& value);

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

// Adds a problem for each code (MSHS) that another student of month thang already has (`taken`: code → class,
// from codesOfMonth) or that an earlier pasted line has. Rows without a code are not looked at.
void checkPastedCodes(PastedRows& pasted, const QHash<QString, QString>& taken, const QString& thang);

// The message that tells the user nothing was pasted and why.
QString pasteRefusedMessage(const QStringList& problems);

} // namespace studentlist
