#include "core/SqlParams.h"

#include <gtest/gtest.h>

TEST(NamedParameters, TranslatedToMarkers) {
    struct Case {
        QString in;
        QString sql;
        QStringList names;
    };
    const Case cases[] = {
        {"select * from T where NAM = :pnam", "select * from T where NAM = ?", {"pnam"}},
        {"update T set A = :x, B = :X where ID = :Old_ID",
         "update T set A = ?, B = ? where ID = ?",
         {"x", "X", "Old_ID"}},
        {"select ':no' from T where A = :a", "select ':no' from T where A = ?", {"a"}},
        {"select 'it''s :no' from T where A=:a", "select 'it''s :no' from T where A=?", {"a"}},
        {"select 1 /* :c */ from T -- :d\nwhere A = :e",
         "select 1 /* :c */ from T -- :d\nwhere A = ?",
         {"e"}},
        {"select \"x:y\" from T", "select \"x:y\" from T", {}},
    };
    for (const Case& c : cases) {
        const PositionalSql p = toPositional(c.in);
        EXPECT_EQ(p.sql, c.sql) << c.in.toStdString();
        EXPECT_EQ(p.names, c.names) << c.in.toStdString();
    }
}

TEST(NamedParameters, ValuesMatchWithoutCase) {
    Params p;
    p.set(QStringLiteral("pNam"), 2017);
    p.set(QStringLiteral("PNAM"), 2018);
    EXPECT_EQ(p.value(QStringLiteral("pnam")).toInt(), 2018);
    EXPECT_TRUE(p.contains(QStringLiteral("Pnam")));
    EXPECT_FALSE(p.value(QStringLiteral("other")).isValid());
}
