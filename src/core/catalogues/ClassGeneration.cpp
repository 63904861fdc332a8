/*
 * Turns pasted text into scratch values and scratch rows into classes. readPastedClasses only
 * parses lines into PastedClass values and writes nothing. generateClasses reads NHAP_NHIEU_LOP in
 * one transaction and checks every grade number against KHOI_LOP through missingGradeNumbers. It
 * then inserts one LOP_HOC row per usable scratch row, with IDs drawn as one block, and empties
 * the scratch table before committing.
 */
#include "ClassGeneration.h"

#include "core/DbError.h"
#include "core/SqlText.h"

#include <QSet>

namespace catalogues {

namespace {
constexpr char kKnownGradeNumbers[] = "select distinct STT from KHOI_LOP where STT is not null";
constexpr char kScratchRows[] = "select STT, LOP, PHONG_HOC from NHAP_NHIEU_LOP";
constexpr char kGradeLevelOfNumber[] = "select ID from KHOI_LOP where STT = :STT";
constexpr char kInsertClass[] =
    "insert into LOP_HOC(ID,NAM,ID_KHOI_LOP,LOP,PHONG_HOC) values (:ID,:NAM,:ID_KHOI_LOP,:LOP,:PHONG_HOC)";
constexpr char kEmptyScratch[] = "delete from NHAP_NHIEU_LOP";

QString joinNumbers(const QList<int>& numbers) {
    QStringList parts;
    for (int n : numbers)
        parts << QString::number(n);
    return parts.join(QStringLiteral(", "));
}
} // namespace

QList<PastedClass> readPastedClasses(const QList<QStringList>& lines, int firstColumn, int maxText) {
    // A start column out of range falls back to the grade number column instead of failing.
    if (firstColumn < 0 || firstColumn >= ScratchColumnCount)
        firstColumn = GradeNumberColumn;
    QList<PastedClass> out;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList& values = lines[i];
        bool any = false;
        for (const QString& v : values)
            any = any || !v.trimmed().isEmpty();
        if (!any)
            continue;
        PastedClass pc;
        // Blank lines are skipped but still counted, so the number matches the line the user sees
        // in the paste.
        pc.line = i + 1;
        // Values past the last scratch column are dropped: with firstColumn 1, the values "P12",
        // "6A" and "x" fill the classroom and the class name, and "x" is ignored.
        for (int k = 0; k < values.size() && firstColumn + k < ScratchColumnCount; ++k) {
            const QString& text = values[k];
            switch (firstColumn + k) {
            case GradeNumberColumn: {
                const QString t = text.trimmed();
                // An empty grade number stays a null variant instead of being refused.
                if (t.isEmpty())
                    break;
                bool ok = false;
                const int n = t.toInt(&ok);
                if (!ok)
                    throw ConversionError(QStringLiteral("Dòng %1: \"%2\" không phải là số thứ tự khối lớp.")
                                              .arg(i + 1)
                                              .arg(t));
                pc.gradeNumber = n;
                break;
            }
            default: {
                // The length is checked on the untrimmed text, before the empty test, and one long
                // value throws out the whole paste.
                if (maxText > 0 && text.size() > maxText)
                    throw ConversionError(QStringLiteral("Dòng %1: \"%2\" dài quá %3 ký tự.")
                                              .arg(i + 1)
                                              .arg(text)
                                              .arg(maxText));
                QVariant& target = firstColumn + k == ClassroomColumn ? pc.classroom : pc.className;
                if (!text.isEmpty())
                    target = text;
                break;
            }
            }
        }
        out << pc;
    }
    return out;
}

QList<int> missingGradeNumbers(Connection& con, const QList<int>& numbers) {
    QList<int> missing;
    // No numbers means no query is run.
    if (numbers.isEmpty())
        return missing;
    QSet<int> known;
    const QueryResult r = con.query(sqlText(kKnownGradeNumbers));
    for (const Row& row : r.rows)
        known.insert(row.value(0).toInt());
    for (int n : numbers)
        if (!known.contains(n) && !missing.contains(n))
            missing << n;
    return missing;
}

int generateClasses(Connection& con, int nam) {
    Transaction tr(con);
    const QueryResult scratch = con.query(sqlText(kScratchRows));
    QList<const Row*> rows;
    QList<int> numbers;
    for (const Row& row : scratch.rows) {
        if (row.value(0).isNull())
            continue; // no grade number: the scratch clean-up would have dropped it
        // The pointers into scratch.rows stay valid because scratch is a const local that outlives
        // the loop.
        rows << &row;
        numbers << row.value(0).toInt();
    }
    const QList<int> missing = missingGradeNumbers(con, numbers);
    // This throw comes before any insert, so the transaction is never committed.
    if (!missing.isEmpty())
        throw AppError(QStringLiteral("Không có khối lớp nào mang số thứ tự %1. Hãy khai báo khối lớp đó "
                                      "hoặc xóa các dòng này (Ctrl+Delete).")
                           .arg(joinNumbers(missing)));
    if (!rows.isEmpty()) {
        PreparedStatement gradeOfNumber(con, sqlText(kGradeLevelOfNumber));
        PreparedStatement insertClass(con, sqlText(kInsertClass));
        // drawIds reserves one block and each insert takes the next number: 3 rows starting at 100
        // get 100, 101 and 102.
        qint64 id = con.drawIds(rows.size());
        for (const Row* row : rows) {
            gradeOfNumber.setParam(QStringLiteral("STT"), row->value(0).toInt());
            const QueryResult k = gradeOfNumber.execute();
            insertClass.setParam(QStringLiteral("ID"), id++);
            insertClass.setParam(QStringLiteral("NAM"), nam);
            // The missing-number check above ensures that every grade number kept has a KHOI_LOP
            // row to find here.
            insertClass.setParam(QStringLiteral("ID_KHOI_LOP"), k.rows.value(0).value(0).toLongLong());
            insertClass.setParam(QStringLiteral("LOP"), row->value(1));
            insertClass.setParam(QStringLiteral("PHONG_HOC"),
                                 row->value(2).isNull() ? QVariant(QString("")) : row->value(2));
            insertClass.execute();
        }
    }
    // The delete also removes the scratch rows without a grade number, which were skipped above.
    con.execute(sqlText(kEmptyScratch));
    tr.commit();
    // Only rows with a grade number are counted.
    return int(rows.size());
}

} // namespace catalogues
