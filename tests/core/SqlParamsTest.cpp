#include "core/SqlParams.h"
#include "../support/TestDatabase.h"
#include "core/DbError.h"

#include <gtest/gtest.h>

// What the engine receives: markers only where a name stands in the statement itself, never inside
// literals, quoted identifiers or comments; each name's value wherever the name appears.
TEST(NamedParameters, OnlyNamesOutsideLiteralsAndCommentsTakeValues) {
    TestDatabase db;
    struct Case {
        QString sql;
        Row expected;
    };
    const Case cases[] = {
        {"select cast(:a as integer), ':no' from rdb$database", {qint64(7), QString(":no")}},
        {"select 'it''s :no', cast(:a as integer) from rdb$database", {QString("it's :no"), qint64(7)}},
        {"select cast(:a as integer) /* :c */ from rdb$database -- :d\n", {qint64(7)}},
        {"select cast(:A as integer) + cast(:a as integer) as \"x:y\" from rdb$database", {qint64(14)}},
        {"select cast(:a as varchar(5)) || cast(:b as varchar(5)) from rdb$database", {QString("7-b")}},
    };
    for (const Case& c : cases) {
        const QueryResult r = db.query(c.sql, {{"a", 7}, {"B", "-b"}});
        ASSERT_EQ(r.rows.size(), 1) << c.sql.toStdString();
        EXPECT_EQ(r.rows[0], c.expected) << c.sql.toStdString();
    }
    EXPECT_EQ(db.query("select 1 as \"x:y\" from rdb$database").fields.value(0).name, QString("x:y"));
}

TEST(NamedParameters, ValuesMatchWithoutCase) {
    Params p{{"pNam", 2017}, {"PNAM", 2018}, {"thang", "09/2017"}};
    EXPECT_EQ(p.value(QStringLiteral("pnam")).toInt(), 2018);
    EXPECT_TRUE(p.contains(QStringLiteral("Pnam")));
    EXPECT_EQ(p.value(QStringLiteral("THANG")).toString(), QString("09/2017"));
    EXPECT_FALSE(p.value(QStringLiteral("other")).isValid());
}
