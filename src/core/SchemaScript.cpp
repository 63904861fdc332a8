#include "SchemaScript.h"

#include "DbError.h"

#include <QFile>
#include <QRegularExpression>

// The script is a resource of this static library: register it before use.
static void initSchemaResource() {
    Q_INIT_RESOURCE(schema);
}

namespace schema {

QString script() {
    initSchemaResource();
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Không đọc được kịch bản tạo cơ sở dữ liệu."));
    return QString::fromUtf8(f.readAll());
}

QStringList statementsOf(const QString& script) {
    QStringList out;
    QString current;
    QString terminator = QStringLiteral(";");
    QString text = script;
    // Drop block comments first.
    for (;;) {
        const qsizetype a = text.indexOf(QStringLiteral("/*"));
        if (a < 0)
            break;
        const qsizetype b = text.indexOf(QStringLiteral("*/"), a + 2);
        text.remove(a, (b < 0 ? text.size() : b + 2) - a);
    }
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("--")) || line.isEmpty())
            continue;
        if (current.isEmpty() && line.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive) &&
            line.endsWith(terminator)) {
            terminator = line.mid(9).section(QLatin1Char(' '), 0, 0);
            continue;
        }
        // Lines as written, indentation kept: the engine stores a trigger's body as its text.
        current += rawLine;
        while (current.endsWith(QLatin1Char(' ')) || current.endsWith(QLatin1Char('\r')))
            current.chop(1);
        current += QLatin1Char('\n');
        if (line.endsWith(terminator)) {
            current = current.trimmed();
            current.chop(terminator.size());
            out << current;
            current.clear();
        }
    }
    return out;
}

QStringList triggers() {
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+TRIGGER\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (QString statement : statementsOf(script())) {
        const QRegularExpressionMatch m = create.match(statement);
        if (!m.hasMatch())
            continue;
        statement.replace(0, m.capturedLength(), QStringLiteral("CREATE OR ALTER TRIGGER "));
        out << statement;
    }
    return out;
}

QStringList triggerGrants() {
    static const QRegularExpression grant(QStringLiteral("^GRANT\\s.*\\sTO\\s+TRIGGER\\s"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    for (const QString& statement : statementsOf(script()))
        if (grant.match(statement).hasMatch())
            out << statement;
    return out;
}

QStringList roles() {
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+ROLE\\s+(\\w+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& statement : statementsOf(script()))
        if (const QRegularExpressionMatch m = create.match(statement); m.hasMatch())
            out << m.captured(1).toUpper();
    return out;
}

QStringList exceptions() {
    static const QStringList names = [] {
        static const QRegularExpression create(QStringLiteral("^CREATE\\s+EXCEPTION\\s+(\\w+)\\s"),
                                               QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        for (const QString& statement : statementsOf(script()))
            if (const QRegularExpressionMatch m = create.match(statement); m.hasMatch())
                out << m.captured(1).toUpper();
        return out;
    }();
    return names;
}

QStringList grants() {
    QStringList out;
    for (const QString& statement : statementsOf(script()))
        if (statement.startsWith(QLatin1String("GRANT "), Qt::CaseInsensitive))
            out << statement;
    return out;
}

} // namespace schema
