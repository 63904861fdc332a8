/*
 * Tests that each column type the connection decodes survives a parameter insert and a select,
 * NULL included, and that opening a database held by another process fails with a recognisable
 * busy error while a missing file fails differently. The first test makes one table per case,
 * inserting the value at ID 1 and NULL at ID 2, so the ordered select returns the value row first
 * and the null row second. The busy test starts this same executable as a child, with an
 * environment variable naming the file, and waits for it to print "held" before opening.
 */
#include "../support/TestDatabase.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <gtest/gtest.h>
#include <limits>

// Every type the connection decodes goes in as a parameter and comes back as the program reads it.
TEST(RoundTrip, EveryColumnTypeAndItsNull) {
    TestDatabase db;
    struct Case {
        const char* type;
        QVariant in;
        QVariant out;
        FieldInfo::Kind kind;
    };
    // Each of the 5000 characters takes three bytes in UTF-8, and "cuối" takes six, so the value
    // is 15006 bytes of multi-byte text.
    const QString longText = QString(5000, QChar(0x1EA1)) + QStringLiteral("cuối"); // spans blob segments
    const Case cases[] = {
        {"smallint", 123, qint64(123), FieldInfo::Integer},
        {"integer", std::numeric_limits<qint32>::min(), qint64(std::numeric_limits<qint32>::min()),
         FieldInfo::Integer},
        {"bigint", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
         FieldInfo::Integer},
        {"numeric(9,2)", 12.34, 12.34, FieldInfo::Float},
        {"decimal(18,4)", -0.0625, -0.0625, FieldInfo::Float},
        {"double precision", 0.1, 0.1, FieldInfo::Float},
        {"float", 0.5, 0.5, FieldInfo::Float},
        {"varchar(20)", QString("Nguyễn Ánh  "), QString("Nguyễn Ánh  "), FieldInfo::Text},
        {"char(5)", QString("ab"), QString("ab"), FieldInfo::Text}, // the padding is dropped
        {"char(5)", QString(" ă "), QString(" ă"), FieldInfo::Text},
        {"date", QDate(2012, 2, 29), QDate(2012, 2, 29), FieldInfo::Date},
        {"time", QTime(13, 45, 30, 250), QTime(13, 45, 30, 250), FieldInfo::Time},
        {"timestamp", QDateTime(QDate(2017, 9, 5), QTime(8, 30, 15, 500)),
         QDateTime(QDate(2017, 9, 5), QTime(8, 30, 15, 500)), FieldInfo::DateTime},
        {"boolean", true, true, FieldInfo::Boolean},
        {"boolean", false, false, FieldInfo::Boolean},
        {"blob sub_type text", longText, longText, FieldInfo::Blob},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Names come from a running counter, so cases sharing a type, such as the two char(5) or
        // the two boolean ones, still get separate tables RT9, RT10 and so on.
        const QString table = QStringLiteral("RT%1").arg(++n);
        db.exec(QStringLiteral("create table %1 (ID integer, V %2)").arg(table, QLatin1String(c.type)));
        db.exec(QStringLiteral("insert into %1 (ID, V) values (1, :v)").arg(table), {{"v", c.in}});
        db.exec(QStringLiteral("insert into %1 (ID, V) values (2, :v)").arg(table), {{"v", QVariant()}});
        const QueryResult r = db.query(QStringLiteral("select V from %1 order by ID").arg(table));
        ASSERT_EQ(r.rows.size(), 2) << c.type;
        EXPECT_EQ(r.fields[0].kind, c.kind) << c.type;
        // The type id is checked as well as the value, so a smallint that came back as a 32-bit
        // integer would fail even where the values compare equal.
        EXPECT_EQ(r.rows[0][0].typeId(), c.out.typeId()) << c.type;
        EXPECT_EQ(r.rows[0][0], c.out) << c.type;
        EXPECT_TRUE(r.rows[1][0].isNull()) << c.type;
    }
}

// A second program holding the database: the open fails with the busy message, recognised by its code.
TEST(RoundTrip, ADatabaseHeldByAnotherProgramIsBusy) {
    TestDatabase db;
    const QString path = db.path();
    // The fixture's own connection is closed first, so the child is the only holder of the file.
    db.con().close();
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVO_TEST_HOLD_DATABASE"), path);
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(holder.waitForStarted());
    // The condition does the waiting: it loops until a whole line can be read, or until 20 s pass
    // with no new output.
    while (!holder.canReadLine() && holder.waitForReadyRead(20000)) {
    }
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held")) << holder.readAllStandardError().toStdString();

    Connection other;
    other.setDatabase(path);
    try {
        other.open();
        ADD_FAILURE() << "opened a database another program holds";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isDatabaseBusy()) << e.message().toStdString();
        EXPECT_TRUE(e.hasGdsCode(DbError::kAlreadyOpened)) << e.message().toStdString();
        // The user reads one Vietnamese sentence; the engine's own text stays as details.
        EXPECT_EQ(e.message(), QStringLiteral("Cơ sở dữ liệu đang được mở trong một chương trình khác."));
        EXPECT_FALSE(e.details().isEmpty());
        EXPECT_FALSE(e.details().contains(QStringLiteral("chương trình khác")));
    }
    // After its input is closed, the child must exit with code 0 within 20 s; only then is the
    // reopen below tried.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_EQ(holder.exitCode(), 0);

    // Once it lets go, the database opens again.
    other.open();
    EXPECT_TRUE(other.isOpen());
    other.close();
}

TEST(RoundTrip, AMissingFileIsNotBusy) {
    TestDatabase db;
    Connection c;
    // Nothing creates this file, so the open fails for a reason other than a lock; the test
    // requires a nonzero engine code but not the busy flag.
    c.setDatabase(db.folder() + QStringLiteral("/NONE.FDB"));
    try {
        c.open();
        ADD_FAILURE() << "opened a missing file";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.isDatabaseBusy());
        EXPECT_NE(e.gdsCode(), 0);
    }
}
