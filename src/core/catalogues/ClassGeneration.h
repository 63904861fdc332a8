#pragma once

#include "core/Connection.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// Entering several classes at once: pasted lines go to the scratch table NHAP_NHIEU_LOP, and accepting
// turns every scratch row into a class of the school year.
namespace catalogues {

// One pasted line read for the scratch table. A missing value is a null variant.
struct PastedClass {
    int line = 0;         // 1-based position in the pasted text
    QVariant gradeNumber; // STT of a grade level (int)
    QVariant classroom;   // PHONG_HOC
    QVariant className;   // LOP
};

// Columns of the scratch grid, in the order in which a line's values fill them.
enum ScratchColumn {
    GradeNumberColumn = 0,
    ClassroomColumn = 1,
    ClassNameColumn = 2,
    ScratchColumnCount = 3
};

// Reads pasted lines whose values fill the scratch columns from firstColumn on; lines without any value
// are left out. Refuses the whole paste (ConversionError naming the line and the value) when a grade number
// is not a whole number or a text is longer than maxText characters (0: no limit).
QList<PastedClass> readPastedClasses(const QList<QStringList>& lines, int firstColumn, int maxText = 0);

// Grade numbers among the given ones that no grade level has, each once, in the order given.
QList<int> missingGradeNumbers(Connection& con, const QList<int>& numbers);

// Inserts one class of school year nam for every scratch row with a grade number, under the grade level of
// that number, and empties the scratch table, all in one transaction. Refuses (AppError, nothing changed)
// when a scratch row names a grade number that no grade level has. Returns the number of classes made.
int generateClasses(Connection& con, int nam);

} // namespace catalogues
