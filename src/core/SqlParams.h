#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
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
    void set(const QString& name, const QVariant& value);
    QVariant value(const QString& name) const;
    bool contains(const QString& name) const;
    void clear() { m_items.clear(); }

private:
    std::vector<std::pair<QString, QVariant>> m_items; // names kept upper case
};
