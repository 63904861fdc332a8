#pragma once

#include "core/bank/StatementCells.h"
#include "core/bank/StatementLine.h"

#include <QStringList>
#include <optional>

namespace bank {

// Which column of a statement holds what (0-based), and the row of the column captions. -1: not there.
struct ColumnMapping {
    int headerRow = -1; // the lines start on the row below it
    int date = -1;
    int credit = -1; // money in; with signedAmount, the one amount column (money out negative)
    int debit = -1;  // money out, when the bank gives it a column of its own
    bool signedAmount = false;
    int memo = -1;
    int reference = -1;
    int remitter = -1;
    int account = -1; // the account of each line, in files that cover several

    bool operator==(const ColumnMapping&) const = default;
    // Date, amount and description: what a line cannot do without.
    bool isComplete() const { return headerRow >= 0 && date >= 0 && credit >= 0 && memo >= 0; }

    // The mapping last made by hand for a bank's files (by short name; "" for a bank not named), kept in the
    // user's settings.
    static std::optional<ColumnMapping> remembered(const QString& bankShortName);
    void remember(const QString& bankShortName) const;
};

// The file's columns were not found by their captions: the user maps them by hand (ui::askColumnMapping).
class StatementLayoutError : public StatementFileError {
public:
    using StatementFileError::StatementFileError;
};

struct StatementOptions {
    // Columns mapped by hand; when null they are found by their captions, else taken from what was
    // remembered for schoolBank.
    const ColumnMapping* byHand = nullptr;
    // The school's account (SchoolIdentity::accountNumber) and bank's short name; empty when not known.
    // A file of another account is refused, lines of another account are left out.
    QString schoolAccount = {};
    QString schoolBank = {};
};

// Reads a statement the bank let the school download (.xlsx, .xls or .csv): its credit lines, and every line
// left out with the reason. Throws StatementLayoutError when the columns are not found (and none were
// mapped), StatementFileError for a file that is not a statement, empty, corrupt, password-protected or of
// another account.
Statement readStatementFile(const QString& path, const StatementOptions& options = {});

// The columns found by their captions in the first 40 rows; nullopt when date, amount and description are
// not all there. bankShortName receives the bank whose layout the file has, where it is known.
std::optional<ColumnMapping> findColumns(const std::vector<CellRow>& rows, QString* bankShortName = nullptr);

// A file's first rows as text, for mapping its columns by hand.
std::vector<QStringList> previewRows(const QString& path, int count = 40);

// Readers of a statement's values; false when the text is not one.
bool parseStatementAmount(const Cell& cell, qint64& amount);
bool parseStatementDate(const Cell& cell, QDate& date);

} // namespace bank
