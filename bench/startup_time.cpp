// Time from process start to the main window shown, with an empty and with a large database.
#include "BenchSupport.h"
#include "app/AppStyle.h"
#include "core/AppContext.h"
#include "core/AppDatabase.h"
#include "core/Connection.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {
// What the program does at start, in a child process; prints once the window is exposed.
int child(int argc, char** argv, const QString& appPath) {
    QApplication app(argc, argv);
    applyAppStyle(app);
    AppDatabase database(appPath);
    AppContext context(database.connection());
    MainWindow w(context);
    w.showMaximized();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    std::printf("shown %s\n", qPrintable(w.windowTitle()));
    std::fflush(stdout);
    return 0;
}

void fillLarge(Connection& con, int students) {
    // Nine school years, 50 classes, 2,000 students in each of nine months, 15 items, a line per student
    // and item.
    con.executeRaw(QStringLiteral(R"(execute block as
declare y int = 2010; declare m int; declare c int; declare s int; declare k int; declare t varchar(7);
declare b bigint; declare d bigint;
begin
  while (y < 2019) do begin
    insert into NAM_HOC (NAM, NAM2, THANG1, THANG2) values (:y, :y + 1, '09', '05');
    y = y + 1;
  end
  c = 0;
  while (c < 50) do begin
    insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (next value for GEN_ID, 2018, 1, 'L' || :c);
    c = c + 1;
  end
  m = 1;
  while (m <= 9) do begin
    t = lpad(m, 2, '0') || '/2018';
    b = gen_id(GEN_ID, 15) - 14;
    k = 0;
    while (k < 15) do begin
      insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_TIEN)
        values (:b + :k, :k, 2018, :t, 'C', 100000);
      k = k + 1;
    end
    s = 0;
    while (s < %1) do begin
      d = next value for GEN_ID;
      insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC)
        values (:d, 1, :t, 'Học sinh ' || :s, 'HS' || :s, 0, 'K');
      k = 0;
      while (k < 15) do begin
        insert into DS_THU (ID, ID_DSHS, ID_DSKT, MSHS, THANG, SO_TIEN, DANH_DAU)
          values (next value for GEN_ID, :d, :b + :k, 'HS' || :s, :t, 100000, 'C');
        k = k + 1;
      end
      s = s + 1;
    end
    m = m + 1;
  end
end)")
                       .arg(students));
}

double measure(const char* self, const QString& appPath) {
    QElapsedTimer t;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM") && !env.contains("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    t.start();
    p.start(QString::fromLocal8Bit(self), {"--child", appPath});
    p.waitForFinished(60000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const QByteArray out = p.readAllStandardOutput();
    if (!out.startsWith("shown")) {
        std::fprintf(stderr, "child failed: %s %s\n", out.constData(), p.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    QTemporaryDir empty, large;
    Connection::createDatabase(empty.path() + "/DATA/TAVO.FDB");
    const QString largePath = large.path() + "/DATA/TAVO.FDB";
    Connection::createDatabase(largePath);
    {
        Connection con;
        con.setDatabase(largePath);
        QElapsedTimer t;
        t.start();
        const int students = bench::sized(2000, 20);
        fillLarge(con, students);
        std::printf("large database filled in %.1f s (9 years, %d student rows, %d lines)\n",
                    double(t.elapsed()) / 1000.0, 9 * students, 9 * 15 * students);
    }
    const int runs = bench::sized(5, 1);
    for (const auto& [label, path] : {std::pair{"empty", empty.path()}, std::pair{"large", large.path()}}) {
        double best = 1e9, sum = 0;
        for (int i = 0; i < runs; ++i) {
            const double ms = measure(argv[0], path);
            best = std::min(best, ms);
            sum += ms;
        }
        std::printf("start to main window shown, %s database: best %.0f ms, mean %.0f ms (%d runs)\n", label,
                    best, sum / runs, runs);
    }
    return 0;
}
