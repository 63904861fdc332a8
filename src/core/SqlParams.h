#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>
#include <vector>

// SQL text with ":name" parameters rewritten to positional "?" markers.
struct PositionalSql {
    QString sql;
    QStringList names; // one entry per marker, in order; a name may repeat
};

// Parameter names are found outside string literals, quoted identifiers and comments.
PositionalSql toPositional(const QString& namedSql);

// Named parameter values, looked up without regard to case.
class Params {
public:
    Params() = default;
    // con.execute(sql, {{"pnam", 2017}, {"pthang", "09/2017"}})
    Params(std::initializer_list<std::pair<QString, QVariant>> values);

    void set(const QString& name, const QVariant& value);
    QVariant value(const QString& name) const;
    bool contains(const QString& name) const;
    void clear() {
        m_items.clear();
        m_next = 0;
    }

    // The form a name is stored and compared in; a statement normalises its names once when prepared.
    static QString key(const QString& name) { return name.toUpper(); }
    // Value under an already normalised name; invalid when absent.
    QVariant valueOfKey(const QString& key) const;
    // The same, trying position `hint` first and leaving there where the name was found (-1 when absent):
    // a statement run again and again with its values set in the same order finds each at once.
    QVariant valueOfKey(const QString& key, int& hint) const;

private:
    std::vector<std::pair<QString, QVariant>> m_items; // names kept upper case
    size_t m_next = 0; // where the name after the one last set is likely to be
};
