#pragma once

#include <QString>

class DbError;

// Why the engine refused, in the words the office understands; the engine's own text stays as the
// details. Every engine failure is sorted here, by its status codes.
namespace connectionfailure {

enum class Kind {
    WrongPassword,     // the server refused the user name or password
    ServerUnreachable, // no server answers at that address and port, or the connection broke
    Unavailable,       // the server or its engine is not running, or the database is shut down
    FileProblem,       // the file is missing, unreadable or not a database
    Busy,              // another program holds the file
    ReadOnly,          // the file, its folder or the database itself may only be read
    NoRights,          // the server's user has not been granted the tables
    NotPermitted,      // the user's role does not allow this change
    DiskFull,          // the disk holding the file has no room left
    Other
};

Kind classify(const DbError& error);
// One Vietnamese sentence for the kind.
QString sentence(Kind kind);

// The failure of an attachment in the kind's words, the engine's text as the details; a failure of no
// known kind as the engine said it.
DbError explainOpenFailure(const DbError& error);
// The same for a statement, a commit or a rollback, for the kinds that arise there (read-only, missing
// rights, a full disk), and a refusal raised by the schema's triggers in their own words; any other failure
// (conflicts, constraints) stays as the engine said it.
DbError explainStatementFailure(const DbError& error);

} // namespace connectionfailure
