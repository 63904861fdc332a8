#include "core/DatabaseLocation.h"
#include "core/DbError.h"

#include <gtest/gtest.h>

TEST(DatabaseLocation, ReadsTheSettingsForms) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        const char* path;
        const char* connection; // what the engine is given
    };
    const Case cases[] = {
        {"", "", 0, "", "/opt/tavo/DATA/TAVO.FDB"},
        {"   ", "", 0, "", "/opt/tavo/DATA/TAVO.FDB"},
        {"ketoan-pc:/srv/tavo/TAVO.FDB", "ketoan-pc", 0, "/srv/tavo/TAVO.FDB",
         "ketoan-pc:/srv/tavo/TAVO.FDB"},
        {" 192.168.1.10/3051:/srv/TAVO.FDB ", "192.168.1.10", 3051, "/srv/TAVO.FDB",
         "192.168.1.10/3051:/srv/TAVO.FDB"},
        // A Windows server's path keeps its drive letter.
        {"server:C:\\TAVO\\TAVO.FDB", "server", 0, "C:\\TAVO\\TAVO.FDB", "server:C:\\TAVO\\TAVO.FDB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DatabaseLocation l = DatabaseLocation::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(l.host(), QString::fromUtf8(c.host));
        EXPECT_EQ(l.isServer(), *c.host != 0);
        EXPECT_EQ(l.port(), c.port);
        EXPECT_EQ(l.path(), QString::fromUtf8(c.path));
        EXPECT_EQ(l.connectionString(QStringLiteral("/opt/tavo/")), QString::fromUtf8(c.connection));
        EXPECT_EQ(DatabaseLocation::parse(l.text()), l); // what is written reads back the same
        EXPECT_EQ(DatabaseLocation::isServerString(l.connectionString(QStringLiteral("/opt/tavo/"))),
                  l.isServer());
    }
}

TEST(DatabaseLocation, RefusesWhatNamesNoServerFile) {
    for (const char* text :
         {"/home/ketoan/TAVO.FDB", "C:\\TAVO\\TAVO.FDB", "server:", "server:   ", "server/:/srv/TAVO.FDB",
          "server/cong:/srv/TAVO.FDB", "server/70000:/srv/TAVO.FDB", "server/0:/srv/TAVO.FDB",
          "may chu:/srv/TAVO.FDB"}) {
        SCOPED_TRACE(text);
        try {
            DatabaseLocation::parse(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("không dùng được"))) << e.message().toStdString();
        }
    }
}
