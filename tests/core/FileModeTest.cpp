#include "core/Connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// The database file holds pupils' names: whatever umask the user has, it is not left readable by the group
// as the engine creates it, unless the umask masks nothing for group and others.
TEST(FileMode, NewDatabaseIsTheOwnersWithinTheUmask) {
    struct Case {
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {022, 0600},                            // the usual umask
        {002, 0600},                            // user-private groups
        {027, 0600}, {077, 0600}, {0277, 0400}, // the umask may take more away, never give
        {000, 0666},                            // a user who has asked for every file shared
    };
    const mode_t saved = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.umask, 8).toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.path() + QStringLiteral("/DATA/TAVO.FDB");
        ::umask(c.umask);
        Connection::createDatabase(file);
        ::umask(022);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected);
        // and the owner can still use it
        Connection con;
        con.setDatabase(file);
        if (c.expected & 0200) {
            con.open();
            EXPECT_EQ(con.scalar(QStringLiteral("select count(*) from NAM_HOC")).toInt(), 0);
            con.close();
        }
    }
    ::umask(saved);
}
