#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Connection;

// The journal (table NHAT_KY): money actions and changes to re-opened months, written by the database's
// triggers with the server's time, the user and the computer. Nobody edits it; the program only reads it.
namespace journal {

struct Entry {
    qint64 id = 0;
    QDateTime at;
    QString user;
    QString computer;
    QString kind; // LOAI
    QString thang;
    QString code; // MSHS
    std::optional<qint64> amount;
    QString text;
    QString oldValue, newValue;
};

// The kinds of entry, each with its name in the list.
struct Kind {
    const char* code;
    QString name;
};
const QVector<Kind>& kinds();
// The kind's name; the code itself for a kind this program does not know.
QString kindName(const QString& code);

struct Filter {
    QDate from, to; // both days included; an invalid date leaves that end open
    QString user;   // empty: everyone
    QString kind;   // empty: every kind
    QString code;   // a student code, matched whole; empty: every entry
};

// The entries that pass the filter, oldest first.
QVector<Entry> entries(Connection& con, const Filter& filter);
// Everyone who has an entry, by name.
QStringList users(Connection& con);

} // namespace journal
