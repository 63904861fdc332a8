// Two workstations correcting past months at once on a server while a third works the month figures out
// in the background: afterwards the figures kept are those worked out from scratch.
#include "../support/MonthCorrections.h"
#include "../support/TestServer.h"
#include "core/Collisions.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace monthcorrections;

namespace {
void attach(Connection& con, const QString& location) {
    con.setDatabase(location);
    con.setUserName(QString::fromLatin1(TestServer::kUser));
    con.setPassword(QString::fromLatin1(TestServer::kPassword));
    con.open();
}
} // namespace

TEST(MonthFiguresOnAServer, CorrectionsFromTwoWorkstationsKeepTheFiguresOfTheRule) {
    TestServer server;
    server.start();
    for (unsigned seed : {11u, 12u}) {
        SCOPED_TRACE(testing::Message() << "seeds " << seed << " and " << seed + 100);
        const QString location = server.createDatabase(QStringLiteral("figures%1.fdb").arg(seed));
        Connection setup;
        attach(setup, location);
        buildSchool(setup, 6);
        while (sumFiguresStep(setup)) {
        }

        std::atomic<bool> correcting{true};
        QString failures[2];
        QStringList done[2];
        auto workstation = [&](int which) {
            Connection con;
            attach(con, location);
            Corrector corrector(con, seed + 100 * which);
            for (int i = 0; i < 40; ++i) {
                try {
                    done[which] << corrector.correctOnce();
                } catch (const DbError& e) {
                    // Both changed the same row at once: the engine refuses the later one, nothing of it
                    // stays.
                    if (!collisions::isCollision(e))
                        failures[which] = e.message() + QLatin1Char(' ') + e.details();
                }
                if (i % 5 == 4) // a window read between corrections works out a small backlog itself
                    balancesOf(con, MonthFigures::Summed);
            }
        };
        std::thread background([&] {
            Connection con;
            attach(con, location);
            while (correcting) {
                try {
                    if (!sumFiguresStep(con))
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                } catch (const DbError&) {
                    // another one was at the same step; tried again
                }
            }
        });
        std::thread first(workstation, 0), second(workstation, 1);
        first.join();
        second.join();
        correcting = false;
        background.join();
        EXPECT_EQ(failures[0].toStdString(), "");
        EXPECT_EQ(failures[1].toStdString(), "");

        const QString trace = (done[0] + QStringList{QStringLiteral("--")} + done[1]).join(QLatin1Char('\n'));
        ASSERT_TRUE(sumMonthsThrough(setup, kMonths.last()));
        EXPECT_EQ(balancesOf(setup, MonthFigures::Summed), balancesFromScratch(setup)) << trace.toStdString();
        EXPECT_EQ(storedFigures(setup), figuresFromScratch(setup)) << trace.toStdString();
    }
}
