#pragma once

#include "core/Connection.h"
#include "core/DbError.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One fee item billed in the month, as the pivot numbers it.
struct PivotItem {
    int k = 0;         // 1-based position in fee-code order: the pivot column THUk
    qint64 dsktId = 0; // the month's DSKT row: the pivot column C<dsktId>
    QString vietTat;   // caption of the item's grid column (never part of a statement)
    QString thuColumn() const { return QStringLiteral("THU%1").arg(k); }
    QString idColumn() const { return QStringLiteral("C%1").arg(dsktId); }
};

// A student code that more than one student row of the month carries: the pivot holds one row per code,
// so none of them gets one until the code is mended.
struct DuplicateCode {
    QString code;
    QStringList classes; // the classes of the rows carrying it, each once, by name
};

// Writing the flags was refused: another workstation changed a line after this sheet read it. Nothing
// was written; the pivot now shows the other's flag in the cells named by the message.
class FlagConflict : public AppError {
public:
    using AppError::AppError;
};

// The collection sheet's pivot, held by the sheet that built it (CollectionPrep::buildPivot()): one row per
// student code of the month, all classes, in code order, with the flag and the line of each billed item.
// What the user types stays here until the flags are written to the lines, so any number of sheets, on
// any number of workstations, can be open on the same month or on different ones.
class CollectionPivot {
public:
    struct Cell {
        qint64 lineId = 0; // 0: the student has no line for the item
        QVariant flag;     // as the sheet shows it; empty text when there is no line
        QVariant lineFlag; // the line's DANH_DAU as last read or written
    };
    struct Student {
        QVariant mshs, hoTen;
        QVariant classId;    // LOP_HOC.ID of the student row
        QVector<Cell> cells; // in item order
    };

    CollectionPivot() = default;
    CollectionPivot(QVector<PivotItem> items, QVector<Student> students);

    const QVector<PivotItem>& items() const { return m_items; }
    const QVector<Student>& students() const { return m_students; }
    // The row of a student code (trailing blanks ignored, as SQL compares); -1 when none.
    int rowOfCode(const QString& code) const;

    // The pivot as the sheet's upper grid reads it: MSHS, HO_TEN, then THUk and C<id> of each item.
    QVector<FieldInfo> fields() const;
    // The rows of the students of one class, in code order.
    QueryResult rowsOfClass(const QVariant& classId) const;
    // A flag typed for a student row (students()) and an item (items()).
    void setFlag(int row, int item, const QVariant& flag);
    // Takes the flags of a row the grid posted (values in fields() order): the cells whose value differs
    // from the one the grid read. The row is found by its code as read.
    void takeRow(const Row& newValues, const Row& oldValues);

    // Flags typed and not yet written to the lines.
    int typedCount() const;
    // Writes every typed flag to its line, in one transaction. A line whose flag is no longer the one
    // this pivot read was changed elsewhere: then nothing is written, those cells take the line's flag
    // and FlagConflict says which. A line that is gone takes nothing. Returns the lines written.
    int writeFlags(Connection& con);

private:
    static bool typed(const Cell& c);
    QHash<qint64, QVariant> currentFlags(Connection& con, const QVector<qint64>& lineIds) const;
    QString conflictText(const QVector<QPair<int, int>>& refused) const;

    QVector<PivotItem> m_items;
    QVector<Student> m_students;
    QHash<QString, int> m_rowOfCode;
};

// SQL compares text with trailing blanks ignored; lookups by student code must do the same.
QString studentCodeKey(const QVariant& code);
