// The large school's collection sheet opened through the window, on the embedded engine and through a
// Firebird server on 127.0.0.1 (started here the way the tests start theirs), side by side in one run:
// first opening and re-opening unchanged, medians over fresh schools, with the steps of one preparation
// on each and a digest showing that both give the same lines and pivot.
#include "../tests/support/TestServer.h"
#include "BenchSupport.h"
#include "CollectionSchool.h"
#include "core/AppContext.h"
#include "core/Connection.h"
#include "core/DataSet.h"
#include "core/collection/CollectionPrep.h"
#include "ui/framework/Messages.h"
#include "ui/monthly/collection/CollectionSheetDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {
using bench::median;
using bench::printLoad;
using bench::seconds;

const int kStudents = bench::sized(2000, 40);
const int kClasses = bench::sized(50, 2);
const int kRuns = bench::sized(3, 1);
const int kReopenings = bench::sized(3, 1);

// Opens the sheet as the office does and waits until it shows; returns the seconds it took and keeps its
// pivot.
double openSheet(AppContext& context, CollectionPivot& pivot) {
    QElapsedTimer t;
    t.start();
    auto sheet = std::make_unique<CollectionSheetDialog>(context);
    sheet->show();
    if (!QTest::qWaitForWindowExposed(sheet.get()))
        std::fprintf(stderr, "the sheet did not show\n");
    const double s = double(t.nsecsElapsed()) / 1e9;
    const auto* rows = sheet->findChild<DataSet*>(QStringLiteral("qDS_THU2"));
    if (!rows || !rows->active())
        std::fprintf(stderr, "the sheet was not prepared\n");
    pivot = sheet->pivot();
    sheet->close();
    return s;
}

struct Figures {
    QVector<double> first, again;
    QString digest, steps;
};

// One fresh school on the connection: the first opening, then re-openings unchanged.
void measure(Connection& con, Figures& f, bool withSteps) {
    bench::fillSchool(con, kStudents, kClasses);
    AppContext context(con);
    context.setSchoolYear(bench::kYear);
    context.setMonth(bench::kMonth);
    CollectionPivot pivot;
    f.first << openSheet(context, pivot);
    QVector<double> again;
    for (int i = 0; i < kReopenings; ++i)
        again << openSheet(context, pivot);
    f.again << median(again);
    f.digest = bench::digest(con, bench::pivotRows(pivot));
    if (withSteps)
        f.steps = bench::stepTimes(con);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList told;
    Messages::setResponder([&told](const MessageRequest& r) {
        told << r.text;
        return int(mrOk);
    });
    std::printf("machine: %d cores\n", QThread::idealThreadCount());
    printLoad("at the start");

    TestServer server;
    try {
        server.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no server: %s\n", e.what());
        return 1;
    }
    Figures embedded, remote;
    try {
        // Fresh schools, the embedded engine and the server taking turns so that the machine's load falls on
        // both alike.
        for (int run = 0; run < kRuns; ++run) {
            {
                QTemporaryDir dir;
                const QString path = dir.path() + QStringLiteral("/TAVO.FDB");
                Connection::createDatabase(path);
                Connection con;
                con.setDatabase(path);
                measure(con, embedded, run == kRuns - 1);
                con.close();
            }
            {
                Connection con;
                con.setDatabase(server.createDatabase(QStringLiteral("school%1.fdb").arg(run)));
                con.setUserName(QString::fromLatin1(TestServer::kUser));
                con.setPassword(QString::fromLatin1(TestServer::kPassword));
                measure(con, remote, run == kRuns - 1);
                con.close();
            }
        }
    } catch (const AppError& e) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(e.message()));
        return 1;
    }

    std::printf(
        "%d students, %d classes, 15 billed items, through the window (medians of %d fresh schools; a "
        "re-opening is the median of %d):\n",
        kStudents, kClasses, kRuns, kReopenings);
    std::printf("  %-24s %12s %22s %10s\n", "", "embedded", "server on 127.0.0.1", "target");
    std::printf("  %-24s %10.3f s %20.3f s %10s\n", "first opening", median(embedded.first),
                median(remote.first), "< 3 s");
    std::printf("  %-24s %10.3f s %20.3f s %10s\n", "re-opening unchanged", median(embedded.again),
                median(remote.again), "< 1 s");
    auto each = [](const QVector<double>& v) {
        QStringList out;
        for (double x : v)
            out << QString::number(x, 'f', 3);
        return out.join(QStringLiteral(" "));
    };
    std::printf("  each run, first opening: embedded %s; server %s\n", qPrintable(each(embedded.first)),
                qPrintable(each(remote.first)));
    std::printf("  each run, re-opening:    embedded %s; server %s\n", qPrintable(each(embedded.again)),
                qPrintable(each(remote.again)));
    std::printf("  server / embedded: first opening %.2fx, re-opening %.2fx\n",
                median(remote.first) / median(embedded.first), median(remote.again) / median(embedded.again));
    std::printf("  both give %s\n", embedded.digest == remote.digest
                                        ? qPrintable(QStringLiteral("the same lines and pivot (") +
                                                     embedded.digest + QLatin1Char(')'))
                                        : qPrintable(QStringLiteral("DIFFERENT rows: embedded %1, server %2")
                                                         .arg(embedded.digest, remote.digest)));
    std::printf("  steps of a re-opening, embedded: %s\n", qPrintable(embedded.steps));
    std::printf("  steps of a re-opening, server:   %s\n", qPrintable(remote.steps));
    if (!told.isEmpty())
        std::printf("  messages: %s\n", qPrintable(told.join(QStringLiteral(" | "))));
    printLoad("at the end");
    server.stop();
    Messages::clearResponder();
    return 0;
}
