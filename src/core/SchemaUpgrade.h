#pragma once

#include "DbError.h"

#include <QStringList>
#include <functional>
#include <vector>

class Connection;

// Which version of the schema a database file has, and the steps that bring an older file up to date.
//
// The version lives in the view TAVO_SCHEMA (one row, column VERSION); a file without it is version 1.
// It is a view rather than a table with a row because Firebird prepares statements against committed
// metadata: a table created in a transaction cannot be written in that same transaction, so a version
// row could not be stored together with the tables of its step. DDL is applied at commit, all of it or
// none, so the steps and the view that names the new version go in one transaction and a failure,
// even one that shows only at commit, leaves the file exactly as it was.
//
// A step adds tables, columns, indexes, roles or grants (DDL). It cannot fill a table or column it creates in
// that transaction, which does not see them yet: its fill runs in a transaction of its own after the DDL is
// committed (see Step::fill). Triggers are not a step's: they have one home, the schema script, and every
// upgrade to the script's version installs all of them as the script has them, after its steps and in their
// transaction (a step drops a trigger the script no longer has). Roles and grants likewise: the upgrade makes
// the script's roles the file lacks and runs all of the script's grants, last.
namespace schema {

// The version db/schema.sql creates and this program works with.
inline constexpr int kCurrentVersion = 15;

struct Step {
    int version = 0;        // the version the file has once the statements ran
    QStringList statements; // DDL, run in order
    // The rows the step's constraints would not hold, one line each for the user; while there are any, the
    // upgrade is refused with SchemaUpgradeRefusedError and nothing is written.
    std::function<QStringList(Connection&)> rowsInTheWay;
    // Statements that fill what the DDL added, run in a second transaction once the DDL is committed. Until
    // they have run the file is refused at start-up, and each start runs them again.
    QStringList fill = {};
};

// The steps from version 1 up, in order; the last one's version is kCurrentVersion.
const std::vector<Step>& steps();

// The file's schema version; 1 when it has no version record.
int version(Connection& con);

// Brings the file to the newest version of steps in one transaction, then runs their fills (and any left
// undone by an earlier call) in a second one; returns how many steps ran (0 when it is up to date). A file
// newer than steps know is refused with SchemaTooNewError and not written.
int upgrade(Connection& con, const std::vector<Step>& steps);
inline int upgrade(Connection& con) {
    return upgrade(con, steps());
}

// At start-up, before anything reads the file. A file that cannot be opened is left to the main window
// to report, as it always has. A file that is too new, or whose upgrade failed, is closed and the
// connection refuses to open again with that message: the program then runs as if it had no database.
// Indexes never measured on rows get their statistics recomputed (see IndexStatistics.h).
void upgradeOrRefuse(Connection& con);

} // namespace schema

// The file has rows that the new version's constraints do not allow; the user has them put right first.
class SchemaUpgradeRefusedError : public AppError {
public:
    SchemaUpgradeRefusedError(int version, const QStringList& rows);
    const QStringList& rows() const { return m_rows; }

private:
    QStringList m_rows;
};

// The file was made by a newer version of the program.
class SchemaTooNewError : public AppError {
public:
    explicit SchemaTooNewError(int version);
    int version() const { return m_version; }

private:
    int m_version;
};
