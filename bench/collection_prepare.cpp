// Opening the collection sheet of a month: first opening, re-opening unchanged, the ratio to running every
// statement on its own, and the program's peak memory with the sheet open.
#include "core/AppContext.h"
#include "core/AppDatabase.h"
#include "core/Connection.h"
#include "core/DataSet.h"
#include "core/collection/CollectionPrep.h"
#include "ui/framework/Messages.h"
#include "ui/monthly/collection/CollectionSheetDialog.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {
AppContext* g_context = nullptr;

const QString kMonth = QStringLiteral("09/2017");
const int kYear = 2017;

// A school year with `classes` classes, `students` student rows in September and 15 billed items:
// items 0-4 per session, items 3-8 with reduction; every fifth student has a reduction.
void fillSchool(Connection& con, int students, int classes) {
    con.executeRaw(QStringLiteral(R"(execute block as
declare c int; declare s int; declare k int; declare g bigint;
begin
  insert into NAM_HOC (NAM, NAM2, THANG1, THANG2) values (2017, 2018, '09', '05');
  g = next value for GEN_ID;
  insert into KHOI_LOP (ID, STT, KHOI) values (:g, 1, 'Khối 1');
  c = 0;
  while (c < %2) do begin
    insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (100000 + :c, 2017, :g, 'Lớp ' || :c);
    c = c + 1;
  end
  k = 0;
  while (k < 15) do begin
    insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM)
      values (200000 + :k, 2017, 'KT' || lpad(:k, 2, '0'), 'Khoản thu ' || :k, iif(:k < 5, 'C', 'K'),
              'Khoản ' || :k, iif(:k >= 3 and :k < 9, 'C', 'K'));
    insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN, TIEN_KT)
      values (300000 + :k, 200000 + :k, 2017, '09/2017', 'C', iif(:k < 5, 21, null), 15000 + :k * 1001, 0);
    k = k + 1;
  end
  s = 0;
  while (s < %1) do begin
    insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC)
      values (next value for GEN_ID, 100000 + mod(:s, %2), '09/2017', 'Nguyễn Văn Học Sinh ' || :s,
              'HS' || lpad(:s, 5, '0'), iif(mod(:s, 5) = 0, 50, 0), 'K');
    s = s + 1;
  end
end)")
                       .arg(students)
                       .arg(classes));
}

Params monthParams() {
    Params p;
    p.set(QStringLiteral("pthang"), kMonth);
    p.set(QStringLiteral("pnam"), kYear);
    p.set(QStringLiteral("C"), QStringLiteral("C"));
    p.set(QStringLiteral("K"), QStringLiteral("K"));
    return p;
}

// The preparation run the plain way: every statement on its own and committed, one identifier per line.
void preparePlain(Connection& con) {
    Params p = monthParams();
    auto drawId = [&con] {
        return con.query(QStringLiteral("select next value for GEN_ID as ID from rdb$database")).rows[0][0];
    };
    auto insertLine = [&](const Row& student, const Row& item, const QueryResult& sf, const QueryResult& kf) {
        auto col = [](const QueryResult& r, const Row& row, const char* name) {
            for (int i = 0; i < r.fields.size(); ++i)
                if (r.fields[i].name == QLatin1String(name))
                    return row[i];
            return QVariant();
        };
        Params q;
        q.set(QStringLiteral("ID"), drawId());
        q.set(QStringLiteral("IDHS"), col(sf, student, "ID"));
        q.set(QStringLiteral("IDDSKT"), col(kf, item, "ID"));
        q.set(QStringLiteral("THANG"), kMonth);
        const QVariant tien = col(kf, item, "SO_TIEN"), buoi = col(kf, item, "SO_BUOI");
        q.set(QStringLiteral("TIEN"), tien.isNull() ? 0 : tien.toLongLong());
        q.set(QStringLiteral("SO_BUOI"), buoi.isNull() ? 0 : buoi.toLongLong());
        q.set(QStringLiteral("DANH_DAU"), QStringLiteral("C"));
        q.set(QStringLiteral("MSHS"), col(sf, student, "MSHS"));
        con.execute(
            QStringLiteral("insert into DS_THU(ID,ID_DSHS,ID_DSKT,THANG,SO_TIEN,SO_BUOI,DANH_DAU,MSHS) "
                           "values (:ID,:IDHS,:IDDSKT,:THANG,:TIEN,:SO_BUOI,:DANH_DAU,:MSHS)"),
            q);
    };
    const QString ofYear = QStringLiteral("(select ID from LOP_HOC where nam = :pnam)");
    con.execute(
        QStringLiteral("delete from DS_THU where THANG = :pthang and ID_DSHS not in (select ID from DSHS "
                       "where THANG = :pthang and ID_LOP in %1)")
            .arg(ofYear),
        p);
    const QString billed = QStringLiteral("select * from DSKT where DANH_DAU = 'C' and THANG = :pTHANG and "
                                          "ID_DMKT in (select ID from DMKT where nam = :pnam)");
    const int withLines =
        con.query(QStringLiteral("select distinct ID_DSHS from DS_THU where THANG = :pthang and ID_DSHS in "
                                 "(select ID from DSHS where THANG = :pthang and ID_LOP in %1)")
                      .arg(ofYear),
                  p)
            .rows.size();
    const int all =
        con.query(QStringLiteral("select * from DSHS where thang = :pthang and ID_LOP in %1").arg(ofYear), p)
            .rows.size();
    if (withLines < all) {
        const QueryResult add = con.query(
            QStringLiteral(
                "select * from dshs where thang = :pthang and ID not in (select distinct ID_DSHS from "
                "DS_THU where thang = :pthang and ID_DSHS in (select ID from DSHS where THANG = "
                ":pthang and ID_LOP in %1))")
                .arg(ofYear),
            p);
        const QueryResult items = con.query(billed, p);
        for (const Row& s : add.rows)
            for (const Row& k : items.rows)
                insertLine(s, k, add, items);
    }
    const QString unbilled = QStringLiteral(
        "select distinct ID_DSKT from DS_THU where THANG = :pthang and ID_DSKT not in (select ID "
        "from DSKT where DANH_DAU = :C and THANG = :pTHANG and ID_DMKT in (select ID from DMKT "
        "where nam = :pnam))");
    if (!con.query(unbilled, p).rows.isEmpty())
        con.execute(QStringLiteral("delete from DS_THU where ID_DSKT in (") + unbilled + QLatin1Char(')'), p);
    const QueryResult fresh = con.query(
        QStringLiteral(
            "select * from DSKT where THANG = :pthang and DANH_DAU = :C and ID_DMKT in (select ID from "
            "DMKT where nam = :pnam) and ID not in (select distinct ID_DSKT from DS_THU where THANG = "
            ":pthang)"),
        p);
    if (!fresh.rows.isEmpty()) {
        const QueryResult add = con.query(
            QStringLiteral("select * from DSHS where THANG = :pthang and ID_LOP in %1").arg(ofYear), p);
        for (const Row& k : fresh.rows)
            for (const Row& s : add.rows)
                insertLine(s, k, add, fresh);
    }
    con.execute(
        QStringLiteral("update DS_THU set SO_BUOI = 0 where thang = :pthang and ID_DSKT in (select a.ID "
                       "from DSKT a, DMKT b where a.thang = :pthang and b.nam = :pnam and a.ID_DMKT = "
                       "b.ID and b.SO_BUOI = :K)"),
        p);
    con.execute(
        QStringLiteral("update DS_THU set GIAM_TRU = 0 where thang = :pthang and ID_DSKT in (select a.ID "
                       "from DSKT a, dmkt b where a.ID_DMKT = b.id and a.thang = :pthang and b.nam = "
                       ":pnam and b.mien_giam = :K) and (GIAM_TRU <> 0 or GIAM_TRU is not null)"),
        p);
    con.execute(
        QStringLiteral("update DS_THU set SO_BUOI = null where (SO_BUOI = 0 or SO_BUOI is null) and "
                       "thang = :pthang and ID_DSKT in (select ID from dskt where thang = :pthang and "
                       "ID_DMKT in (select ID from DMKT where nam = :pnam and SO_BUOI = :K))"),
        p);
    for (const Row& k :
         con.query(QStringLiteral("select ID, SO_BUOI from DSKT where thang = :pthang and ID_DMKT "
                                  "in (select ID from DMKT where nam = :pnam and SO_BUOI = :C)"),
                   p)
             .rows) {
        Params q = p;
        q.set(QStringLiteral("SO_BUOI"), k[1].isNull() ? 0 : k[1].toLongLong());
        q.set(QStringLiteral("pID"), k[0]);
        con.execute(
            QStringLiteral("update DS_THU set SO_BUOI = :SO_BUOI where ID_DSKT = :pID and (SO_BUOI = 0 "
                           "or SO_BUOI is null) and thang =:pthang"),
            q);
    }
    con.execute(
        QStringLiteral("update DS_THU set GIAM_TRU = null where (GIAM_TRU = 0 or GIAM_TRU is null) and "
                       "thang = :pthang and ID_DSKT in (select ID from dskt where thang = :pthang and "
                       "ID_DMKT in (select ID from DMKT where nam = :pnam and MIEN_GIAM = :K))"),
        p);
    for (const Row& k :
         con.query(
                QStringLiteral("select ID, ID_DMKT from DSKT where thang = :pthang and ID_DMKT in (select ID "
                               "from DMKT where nam = :pnam and MIEN_GIAM = :C)"),
                p)
             .rows) {
        Params f;
        f.set(QStringLiteral("ID"), k[1]);
        const QString flag = con.query(QStringLiteral("select SO_BUOI from DMKT where ID = :ID"), f)
                                 .rows.value(0)
                                 .value(0)
                                 .toString();
        for (const Row& s :
             con.query(QStringLiteral("select ID,MIEN_GIAM from DSHS where THANG = :pthang"), p).rows) {
            Params q = p;
            q.set(QStringLiteral("pID1"), s[0]);
            q.set(QStringLiteral("pID2"), k[0]);
            const QueryResult line = con.query(
                QStringLiteral(
                    "select SO_TIEN, SO_BUOI from DS_THU where ID_DSHS = :pID1 and ID_DSKT = :pID2 and "
                    "thang = :pthang"),
                q);
            if (line.rows.isEmpty())
                continue;
            Params u = p;
            u.set(QStringLiteral("GIAM_TRU"),
                  computeDeduction(reductionPercent(s[1]), line.rows[0][0], line.rows[0][1], flag));
            u.set(QStringLiteral("pID"), k[0]);
            u.set(QStringLiteral("pIDDSHS"), s[0]);
            con.execute(
                QStringLiteral("update DS_THU set GIAM_TRU = :GIAM_TRU where ID_DSKT = :pID and (GIAM_TRU = "
                               "0 or GIAM_TRU is null) and thang =:pthang and ID_DSHS = :pIDDSHS"),
                u);
        }
    }
    for (const Row& k :
         con.query(QStringLiteral("select ID,SO_TIEN from DSKT where thang = :pthang and DANH_DAU = "
                                  ":C"),
                   p)
             .rows) {
        Params q = p;
        q.set(QStringLiteral("tien"), k[1].isNull() ? 0 : k[1].toLongLong());
        q.set(QStringLiteral("pID"), k[0]);
        con.execute(
            QStringLiteral("update DS_THU set SO_TIEN = :tien where ID_DSKT = :pID and thang = :pthang"), q);
    }
    CollectionPrep lists(con, kYear, kMonth);
    const QVector<PivotItem> items = lists.loadPivotItems();
    con.execute(QStringLiteral("delete from DS_THU2"));
    con.execute(QStringLiteral("DROP TABLE DS_THU2"));
    con.execute(lists.createTableSql());
    con.execute(QStringLiteral("ALTER TABLE DS_THU2 ADD CONSTRAINT UNQ1_DS_THU2 UNIQUE (MSHS)"));
    for (const Row& s :
         con.query(QStringLiteral("Select MSHS, HO_TEN from DSHS where thang = :pthang order by MSHS"), p)
             .rows) {
        Params ins;
        ins.set(QStringLiteral("MSHS"), s[0]);
        ins.set(QStringLiteral("HO_TEN"), s[1]);
        for (const PivotItem& it : items) {
            Params q = p;
            q.set(QStringLiteral("pMSHS"), s[0]);
            q.set(QStringLiteral("pID"), it.dsktId);
            const QueryResult r =
                con.query(QStringLiteral("select DANH_DAU, ID from DS_THU where thang = :pthang "
                                         "and MSHS =:pMSHS and ID_DSKT = :pID"),
                          q);
            ins.set(it.thuColumn(), r.rows.isEmpty() ? QVariant(QString()) : r.rows[0][0]);
            ins.set(it.idColumn(), r.rows.isEmpty() ? QVariant(qint64(0)) : r.rows[0][1]);
        }
        con.execute(lists.pivotInsertSql(), ins);
    }
}

struct School {
    QTemporaryDir dir;
    Connection con;
    School(int students, int classes) {
        const QString path = dir.path() + QStringLiteral("/DATA/TAVO.FDB");
        Connection::createDatabase(path);
        con.setDatabase(path);
        fillSchool(con, students, classes);
    }
};

double seconds(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e9;
}

long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Every line's content and every pivot row, with the line identifiers replaced by what they name, so that
// two databases filled the same way compare equal whatever identifiers their lines drew.
QString digest(Connection& con) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    const QueryResult lines = con.query(QStringLiteral(
        "select ID_DSHS, ID_DSKT, MSHS, THANG, SO_TIEN, SO_BUOI, DANH_DAU, GIAM_TRU, PHAI_THU from DS_THU "
        "order by ID_DSHS, ID_DSKT"));
    for (const Row& r : lines.rows)
        for (const QVariant& v : r)
            h.addData((v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '|');
    QHash<qint64, QString> named;
    for (const Row& r : con.query(QStringLiteral("select ID, ID_DSHS, ID_DSKT from DS_THU")).rows)
        named.insert(r[0].toLongLong(), r[1].toString() + QLatin1Char('/') + r[2].toString());
    const QueryResult pivot = con.query(QStringLiteral("select * from DS_THU2 order by MSHS"));
    for (const Row& r : pivot.rows)
        for (int c = 0; c < r.size(); ++c) {
            const bool idColumn = c >= 2 && c % 2 == 1;
            const QString v = r[c].isNull() ? QStringLiteral("<null>") : r[c].toString();
            h.addData((idColumn ? named.value(r[c].toLongLong(), v) : v).toUtf8() + '|');
        }
    return QStringLiteral("%1 lines, %2 pivot rows, digest %3")
        .arg(lines.rows.size())
        .arg(pivot.rows.size())
        .arg(QString::fromLatin1(h.result().toHex().left(12)));
}

// Opens the sheet as the office does and waits until it shows; returns the seconds it took.
double openSheet(bool keepOpen, std::unique_ptr<CollectionSheetDialog>& sheet) {
    QElapsedTimer t;
    t.start();
    sheet = std::make_unique<CollectionSheetDialog>(*g_context);
    sheet->show();
    if (!QTest::qWaitForWindowExposed(sheet.get()))
        std::fprintf(stderr, "the sheet did not show\n");
    const double s = double(t.nsecsElapsed()) / 1e9;
    // The pivot's rows are loaded only once the preparation went through.
    const auto* pivotRows = sheet->findChild<DataSet*>(QStringLiteral("qDS_THU2"));
    if (!pivotRows || !pivotRows->active())
        std::fprintf(stderr, "the sheet was not prepared\n");
    if (!keepOpen) {
        sheet->close();
        sheet.reset();
    }
    return s;
}

long currentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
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

    // The large school, opened through the window.
    QTemporaryDir dir;
    Connection::createDatabase(dir.path() + QStringLiteral("/DATA/TAVO.FDB"));
    AppDatabase database(dir.path());
    AppContext context(database.connection());
    fillSchool(database.connection(), 2000, 50);
    context.setSchoolYear(kYear);
    context.setMonth(kMonth);
    g_context = &context;
    std::unique_ptr<CollectionSheetDialog> sheet;
    const double first = openSheet(true, sheet);
    const long peakOpen = peakKiB(), nowOpen = currentKiB();
    // Moving in the open sheet: each class reloads its pivot rows and the first student's lines; each
    // student reloads his lines.
    auto* classes = sheet->findChild<DataSet*>(QStringLiteral("qLOP_HOC"));
    auto* pivotRows = sheet->findChild<DataSet*>(QStringLiteral("qDS_THU2"));
    if (!classes || !pivotRows)
        return 1;
    QElapsedTimer move;
    move.start();
    const int classMoves = 20;
    for (int i = 0; i < classMoves; ++i)
        classes->next();
    const double perClass = double(move.nsecsElapsed()) / 1e6 / classMoves;
    move.restart();
    const int studentMoves = 30;
    for (int i = 0; i < studentMoves; ++i)
        pivotRows->next();
    const double perStudent = double(move.nsecsElapsed()) / 1e6 / studentMoves;
    sheet->close();
    sheet.reset();
    double again = 1e9;
    for (int i = 0; i < 3; ++i)
        again = std::min(again, openSheet(false, sheet));
    std::printf("2,000 students, 50 classes, 15 billed items (5 per session, 6 with reduction): %s\n",
                qPrintable(digest(database.connection())));
    std::printf("  first opening of the sheet (30,000 new lines): %.3f s\n", first);
    std::printf("  re-opening unchanged (best of 3):              %.3f s\n", again);
    std::printf("  memory with the sheet open: peak %.1f MB, resident %.1f MB\n", double(peakOpen) / 1024.0,
                double(nowOpen) / 1024.0);
    std::printf("  moving to another class: %.1f ms; to another student: %.1f ms\n", perClass, perStudent);
    if (!told.isEmpty())
        std::printf("  messages: %s\n", qPrintable(told.join(QStringLiteral(" | "))));

    // A smaller school, both ways, from the same data: the plain way once, the set-based way on three fresh
    // copies (the median counts).
    const int smallStudents = 400, smallClasses = 10;
    School plainSchool(smallStudents, smallClasses);
    const double plainFirst = seconds([&] { preparePlain(plainSchool.con); });
    const double plainAgain = seconds([&] { preparePlain(plainSchool.con); });
    QVector<double> firsts, agains;
    QString df;
    for (int i = 0; i < 3; ++i) {
        School fastSchool(smallStudents, smallClasses);
        firsts << seconds([&] { CollectionPrep(fastSchool.con, kYear, kMonth).runAll(); });
        agains << seconds([&] { CollectionPrep(fastSchool.con, kYear, kMonth).runAll(); });
        df = digest(fastSchool.con);
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(agains.begin(), agains.end());
    const QString dp = digest(plainSchool.con);
    std::printf("%d students, %d classes, 15 billed items: %s (%s)\n", smallStudents, smallClasses,
                qPrintable(df),
                dp == df ? "the same rows both ways"
                         : qPrintable(QStringLiteral("DIFFERENT: the plain way gives ") + dp));
    std::printf("  first opening: plain %.3f s, set-based %.3f s, ratio %.0fx\n", plainFirst, firsts[1],
                plainFirst / firsts[1]);
    std::printf("  re-opening:    plain %.3f s, set-based %.3f s, ratio %.0fx\n", plainAgain, agains[1],
                plainAgain / agains[1]);
    Messages::clearResponder();
    return 0;
}
