#pragma once

#include <QString>
#include <QStringList>

// The schema script (db/schema.sql, built into the program): what a new file is made from, and the one
// home of every trigger, role and grant, which the upgrade installs from here too.
namespace schema {

// The script's text.
QString script();

// Its statements, as isql reads them: each ends with the terminator (';', or what "SET TERM" sets for the
// bodies of triggers) at the end of a line; comments skipped.
QStringList statementsOf(const QString& script);

// The script's triggers, each as a "CREATE OR ALTER TRIGGER" statement, in the script's order.
QStringList triggers();

// The script's grants to its triggers ("GRANT … TO TRIGGER …"), in its order: installed after the triggers.
QStringList triggerGrants();
// The roles the script creates, by name, and its grants, as it has them; each upgrade makes the roles a file
// lacks and runs every grant again (a grant already made is left as it is).
QStringList roles();
QStringList grants();
// The exceptions the script creates, by name: the refusals its triggers raise in the office's words.
QStringList exceptions();

} // namespace schema
