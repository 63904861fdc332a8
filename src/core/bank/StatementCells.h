#pragma once

#include "core/DbError.h"

#include <QString>
#include <vector>

namespace bank {

// A statement file that cannot be read as one; the message says why and what to do, in Vietnamese.
class StatementFileError : public AppError {
public:
    using AppError::AppError;
};

// One cell as the file holds it: a number of a workbook stays a number (a date as a serial day).
struct Cell {
    QString text;
    bool isNumber = false;
};
using CellRow = std::vector<Cell>;

// The first sheet of a .xlsx or .xls, the table rows of a web page saved as .xls (as some internet banking
// gives "Excel"), or the rows of a .csv (UTF-8, UTF-16 with a byte order mark, or Windows-1258; separated by
// commas, semicolons or tabs), known by what the file holds rather than by its name. Throws
// StatementFileError for an empty, corrupt or password-protected file.
std::vector<CellRow> readCells(const QString& path);

} // namespace bank
