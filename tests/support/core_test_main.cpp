#include "core/Connection.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
// Child mode for the busy-database test: hold the database open until the parent closes our input.
int holdDatabase(const QString& path) {
    Connection con;
    con.setDatabase(path);
    try {
        con.open();
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.message()));
        return 2;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    con.close();
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (const QString held = qEnvironmentVariable("TAVO_TEST_HOLD_DATABASE"); !held.isEmpty())
        return holdDatabase(held);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
