#pragma once

#include <QString>

class DbError;

// Why a database could not be opened, in the words the office understands; the engine's own text stays
// as the details.
namespace connectionfailure {

enum class Kind {
    WrongPassword,     // the server refused the user name or password
    ServerUnreachable, // no server answers at that address and port, or the connection broke
    Unavailable,       // the server or its engine is not running, or the database is shut down
    FileProblem,       // the file is missing, unreadable or not a database
    Busy,              // another program holds the file
    Other
};

Kind classify(const DbError& error);
// One Vietnamese sentence for the kind.
QString sentence(Kind kind);
// The sentence, then the engine's text as details.
QString describe(const DbError& error);

} // namespace connectionfailure
