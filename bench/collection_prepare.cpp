// Opening the collection sheet of a month: first opening, re-opening unchanged, each beside its floor (the
// same work through the raw engine in the same run) and beside the earlier preparation (kept in
// LegacyCollectionPrep.h), the ratio to running every statement on its own, the program's peak memory with
// the sheet open, and starting a month of 2,000 students.
#include "BenchSupport.h"
#include "CollectionSchool.h"
#include "LegacyCollectionPrep.h"
#include "RawEngine.h"
#include "core/AppContext.h"
#include "core/AppDatabase.h"
#include "core/Connection.h"
#include "core/DataSet.h"
#include "core/collection/CollectionPrep.h"
#include "core/moneyrules/Reduction.h"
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
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {
using bench::digest;
using bench::fillSchool;
using bench::kMonth;
using bench::kYear;
using bench::median;
using bench::pivotRows;
using bench::pivotTable;
using bench::printLoad;
using bench::printRow;
using bench::seconds;

// Set by throughWindow around its sheet openings and cleared before it returns; openSheet
// dereferences it, so it may only be called while it is set.
AppContext* g_context = nullptr;

// The flags C and K are bound as the parameters :C and :K, besides the month and the year.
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
    // Each line draws its own identifier with its own query, one more round trip per line
    // inserted.
    auto drawId = [&con] {
        return con.query(QStringLiteral("select next value for GEN_ID as ID from rdb$database")).rows[0][0];
    };
    // Columns are found by name with a linear scan of the result's fields on every call; a missing
    // name gives a null QVariant. Null amounts and sessions are stored as 0.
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
    // Lines first go for students who are not in this month in a class of this year.
    con.execute(
        QStringLiteral("delete from DS_THU where THANG = :pthang and ID_DSHS not in (select ID from DSHS "
                       "where THANG = :pthang and ID_LOP in %1)")
            .arg(ofYear),
        p);
    const QString billed = QStringLiteral("select * from DSKT where DANH_DAU = 'C' and THANG = :pTHANG and "
                                          "ID_DMKT in (select ID from DMKT where nam = :pnam)");
    // Students who get no line are only looked for when fewer students have lines than the month
    // holds. Each of them then gets one line per billed item: 10 students × 15 items gives 150
    // inserts, and 150 identifier queries with them.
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
    // Lines of items that are no longer billed are deleted, with the same query as the filter, but
    // only after a query has found some.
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
    // A billed item that has no lines yet gets one for every student in the year's classes.
    if (!fresh.rows.isEmpty()) {
        const QueryResult add = con.query(
            QStringLiteral("select * from DSHS where THANG = :pthang and ID_LOP in %1").arg(ofYear), p);
        for (const Row& k : fresh.rows)
            for (const Row& s : add.rows)
                insertLine(s, k, add, fresh);
    }
    // Sessions and reductions are reset for items whose catalogue row holds K in SO_BUOI or
    // MIEN_GIAM, first to 0, then to null.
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
    // For items whose catalogue row holds C in SO_BUOI, the item's number of sessions is copied
    // into those of its lines still at 0 or null, with one update per item.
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
    // For each item with MIEN_GIAM = C, the catalogue flag is read, then every student of the
    // month costs one select and up to one update. With 6 such items and 400 students that is
    // 2,400 selects.
    for (const Row& k :
         con.query(
                QStringLiteral("select ID, ID_DMKT from DSKT where thang = :pthang and ID_DMKT in (select ID "
                               "from DMKT where nam = :pnam and MIEN_GIAM = :C)"),
                p)
             .rows) {
        Params f;
        f.set(QStringLiteral("ID"), k[1]);
        // With no catalogue row the two value(0) calls give an empty flag rather than failing.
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
            // The deduction comes from the student's reduction percentage, the line's amount and
            // sessions, and the catalogue flag.
            u.set(QStringLiteral("GIAM_TRU"),
                  moneyrules::computeDeduction(moneyrules::reductionPercent(s[1]), line.rows[0][0],
                                               line.rows[0][1], flag));
            u.set(QStringLiteral("pID"), k[0]);
            u.set(QStringLiteral("pIDDSHS"), s[0]);
            // Only reductions still at 0 or null are written, so one already set is kept.
            con.execute(
                QStringLiteral("update DS_THU set GIAM_TRU = :GIAM_TRU where ID_DSKT = :pID and (GIAM_TRU = "
                               "0 or GIAM_TRU is null) and thang =:pthang and ID_DSHS = :pIDDSHS"),
                u);
        }
    }
    // The amount of every line of an item flagged C is overwritten from the item on every run.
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
    // LegacyPrep supplies the pivot's items and its table definition. The pivot table is emptied,
    // dropped and made again on each run, with MSHS unique.
    legacy::LegacyPrep lists(con, kYear, kMonth);
    const QVector<PivotItem> items = lists.loadPivotItems();
    con.execute(QStringLiteral("delete from DS_THU2"));
    con.execute(QStringLiteral("DROP TABLE DS_THU2"));
    con.execute(lists.createTableSql());
    con.execute(QStringLiteral("ALTER TABLE DS_THU2 ADD CONSTRAINT UNQ1_DS_THU2 UNIQUE (MSHS)"));
    // Each student costs one select per item: 400 students × 15 items gives 6,000 selects, besides
    // one insert per student.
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
            // A student without a line for an item gets an empty flag and identifier 0 in that
            // item's columns.
            ins.set(it.thuColumn(), r.rows.isEmpty() ? QVariant(QString()) : r.rows[0][0]);
            ins.set(it.idColumn(), r.rows.isEmpty() ? QVariant(qint64(0)) : r.rows[0][1]);
        }
        con.execute(lists.pivotInsertSql(), ins);
    }
}

// Members are destroyed in reverse order, so the connection goes before the temporary folder that
// holds its database is removed.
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

// This is the process's peak resident size so far, which on Linux getrusage gives in KiB. It
// includes every school built before the call.
long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The earlier preparation wrote no amount due; the rule, applied on its own afterwards, lets its rows be
// compared with the program's.
void referenceAmountsDue(Connection& con) {
    // An item with K in SO_BUOI is owed its amount; any other item is owed amount × sessions. The
    // reduction is then taken off, with nulls counted as 0. For example 30,000 × 20 − 60,000 =
    // 540,000. Only lines flagged C that have an item are touched.
    con.execute(
        QStringLiteral(
            "update DS_THU t set t.PHAI_THU = (select iif(c.SO_BUOI = 'K', coalesce(t.SO_TIEN, 0), "
            "coalesce(t.SO_TIEN, 0) * coalesce(t.SO_BUOI, 0)) - coalesce(t.GIAM_TRU, 0) from DSKT k join "
            "DMKT c on c.ID = k.ID_DMKT where k.ID = t.ID_DSKT) where t.THANG = :pthang and "
            "t.DANH_DAU = 'C' and t.ID_DSKT is not null"),
        monthParams());
}

// 30,000 lines (or as many as the school needs) by a PSQL loop in one transaction: the least a first
// opening must write.
QString floorLinesBlock(qint64 base) {
    // Identifiers run from base upward in the order of student and then item. The month is written
    // as a literal here and in the reads below.
    return QStringLiteral(R"(execute block as declare N bigint = 0; declare S bigint; declare K bigint;
declare T bigint; declare B integer; declare M varchar(20) character set UTF8;
begin
  for select s.ID, k.ID, coalesce(k.SO_TIEN, 0), k.SO_BUOI, s.MSHS from DSHS s, DSKT k
      where s.THANG = '09/2017' and k.THANG = '09/2017' and k.DANH_DAU = 'C' order by s.ID, k.ID
      into :S, :K, :T, :B, :M
  do begin
    insert into DS_THU (ID, ID_DSHS, ID_DSKT, THANG, SO_TIEN, SO_BUOI, DANH_DAU, MSHS)
      values (%1 + :N, :S, :K, '09/2017', :T, :B, 'C', :M);
    N = N + 1;
  end
end)")
        .arg(base);
}

// What a re-opening must read at the least: the month's lines, its students, its items (the pivot is
// built from these in memory).
const QStringList kFloorReopenReads{
    QStringLiteral("select ID, ID_DSHS, ID_DSKT, MSHS, SO_TIEN, SO_BUOI, DANH_DAU, GIAM_TRU, PHAI_THU from "
                   "DS_THU where THANG = '09/2017'"),
    QStringLiteral("select ID, MSHS, HO_TEN, MIEN_GIAM, ID_LOP from DSHS where THANG = '09/2017'"),
    QStringLiteral(
        "select k.ID, k.SO_TIEN, k.SO_BUOI, m.SO_BUOI, m.MIEN_GIAM, m.VIET_TAT, m.MA_KT from DSKT k "
        "join DMKT m on m.ID = k.ID_DMKT where k.THANG = '09/2017'")};

// Each run adds one sample per figure; the digests are those of the last run.
struct Timings {
    QVector<double> first, again, floorFirst, floorAgain, legacyFirst, legacyAgain;
    QString digestNew, digestLegacy;
};

// Fresh copies of a school, each prepared by the program, by the earlier preparation and by the raw engine,
// interleaved so that the machine's load falls on all three alike.
Timings compareOnFreshSchools(int students, int classes, int runs, bool legacyToo) {
    // Each run builds four fresh schools. Each one sits in its own scope, so its connection is
    // closed and its folder removed before the next is built.
    Timings t;
    for (int i = 0; i < runs; ++i) {
        {
            School a(students, classes);
            CollectionPivot pivot;
            // The first call on a fresh school is timed as a first opening, and the second on the
            // same school as a re-opening; the digest is taken from that second pivot.
            t.first << seconds([&] { CollectionPrep(a.con, kYear, kMonth).runAll(); });
            t.again << seconds([&] { pivot = CollectionPrep(a.con, kYear, kMonth).runAll(); });
            t.digestNew = digest(a.con, pivotRows(pivot), true);
        }
        if (legacyToo) {
            School b(students, classes);
            t.legacyFirst << seconds([&] { legacy::LegacyPrep(b.con, kYear, kMonth).runAll(); });
            t.legacyAgain << seconds([&] { legacy::LegacyPrep(b.con, kYear, kMonth).runAll(); });
            // Amounts due are filled in before the digest, so that the earlier preparation's rows
            // carry PHAI_THU like the program's.
            referenceAmountsDue(b.con);
            t.digestLegacy = digest(b.con, pivotTable(b.con), true);
        }
        {
            School c(students, classes);
            const QString path = c.con.database();
            // Identifiers are reserved through the program's connection, so the block's ones never
            // clash with the generator's. That connection is then closed so the raw engine has the
            // file to itself.
            const qint64 base = c.con.drawIds(qint64(students) * 15);
            c.con.close();
            RawEngine raw(path);
            t.floorFirst << seconds([&] { raw.run({floorLinesBlock(base)}); });
        }
        {
            // The floor of a re-opening reads a prepared month.
            School d(students, classes);
            // The month is prepared once without timing, so the floor reads lines that exist.
            CollectionPrep(d.con, kYear, kMonth).runAll();
            const QString path = d.con.database();
            d.con.close();
            RawEngine raw(path);
            t.floorAgain << seconds([&] { raw.run(kFloorReopenReads); });
        }
    }
    return t;
}

// Opens the sheet as the office does and waits until it shows; returns the seconds it took.
double openSheet(bool keepOpen, std::unique_ptr<CollectionSheetDialog>& sheet,
                 CollectionPivot* pivot = nullptr) {
    // The timer spans making the dialog, showing it and waiting until it is exposed; the checks
    // after it are not counted.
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
    if (pivot)
        *pivot = sheet->pivot();
    // With keepOpen the dialog stays alive in the caller's pointer, for memory readings and moves.
    if (!keepOpen) {
        sheet->close();
        sheet.reset();
    }
    return s;
}

// The second field of /proc/self/statm is the resident size in pages. Pages × page size in KiB
// gives KiB, e.g. 25,000 × 4 = 100,000. A file that cannot be read, or has too few fields, gives
// 0.
long currentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when neither a platform nor a display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList told;
    // Every message is answered OK at once, so no dialog waits for a click; the texts are printed
    // at the end.
    Messages::setResponder([&told](const MessageRequest& r) {
        told << r.text;
        return int(mrOk);
    });
    double load[3] = {0, 0, 0};
    // If the load cannot be read, the first figure shows as -1.
    if (getloadavg(load, 3) < 0)
        load[0] = -1;
    std::printf("machine: %d cores, load average %.1f %.1f %.1f at the start\n", QThread::idealThreadCount(),
                load[0], load[1], load[2]);

    // Each of three fresh schools gets stepTimes twice; the second call is printed as the
    // re-opening.
    if (app.arguments().contains(QStringLiteral("--steps"))) {
        // Only where the time goes, for looking into one step.
        for (int i = 0; i < 3; ++i) {
            School steps(2000, 50);
            std::printf("first opening: %s\n", qPrintable(bench::stepTimes(steps.con)));
            std::printf("re-opening:    %s\n", qPrintable(bench::stepTimes(steps.con)));
        }
        return 0;
    }

    if (app.arguments().contains(QStringLiteral("--next-month"))) {
        // The month after a prepared one, in which a third of the students did not take the first two items:
        // the new lines take those flags. Its first opening beside the first month's, 2,000 students.
        std::vector<double> september, october;
        for (int i = 0; i < 5; ++i) {
            School school(2000, 50);
            september.push_back(seconds([&] { CollectionPrep(school.con, kYear, kMonth).runAll(); }));
            // Every third line (mod(ID, 3) = 0) of two items is flagged K. September's items are
            // copied to October with identifiers raised by 100 and sessions set to 22 where they
            // were not null. The students are copied with fresh identifiers.
            school.con.executeRaw(QStringLiteral(R"(execute block as
begin
  update DS_THU set DANH_DAU = 'K' where THANG = '09/2017' and ID_DSKT in (300000, 300001) and mod(ID, 3) = 0;
  insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN, TIEN_KT)
    select ID + 100, ID_DMKT, NAM, '10/2017', DANH_DAU, iif(SO_BUOI is null, null, 22), SO_TIEN, TIEN_KT
    from DSKT where THANG = '09/2017';
  insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC)
    select next value for GEN_ID, ID_LOP, '10/2017', HO_TEN, MSHS, MIEN_GIAM, THOI_HOC from DSHS
    where THANG = '09/2017';
end)"));
            october.push_back(
                seconds([&] { CollectionPrep(school.con, kYear, QStringLiteral("10/2017")).runAll(); }));
        }
        std::printf(
            "first opening, 2,000 students x 15 items (medians of 5): September %.3f s, October after "
            "it %.3f s\n",
            median(september), median(october));
        printLoad("at the end");
        return 0;
    }

    // The sheet opened through the window.
    struct WindowFigures {
        // Times are in seconds, except that perClass and perStudent are in milliseconds; the
        // memory figures are in KiB.
        double first = 0, again = 0, perClass = 0, perStudent = 0;
        long peakOpen = 0, nowOpen = 0;
        QString digest;
    };
    // The first opening is kept open for the memory readings and the moves, then closed. Three
    // re-openings follow; their median is kept and the digest comes from the last one's pivot.
    auto throughWindow = [](int students, int classes, bool moves) {
        WindowFigures f;
        QTemporaryDir dir;
        Connection::createDatabase(dir.path() + QStringLiteral("/DATA/TAVO.FDB"));
        AppDatabase database(dir.path());
        AppContext context(database.connection());
        fillSchool(database.connection(), students, classes);
        context.setSchoolYear(kYear);
        context.setMonth(kMonth);
        // This points at a local, and it is reset to nullptr before the lambda returns.
        g_context = &context;
        std::unique_ptr<CollectionSheetDialog> sheet;
        f.first = openSheet(true, sheet);
        f.peakOpen = peakKiB();
        f.nowOpen = currentKiB();
        if (moves) {
            // Moving in the open sheet: each class reloads its pivot rows and the first student's lines; each
            // student reloads his lines.
            auto* classList = sheet->findChild<DataSet*>(QStringLiteral("qLOP_HOC"));
            auto* pivotRows = sheet->findChild<DataSet*>(QStringLiteral("qDS_THU2"));
            if (classList && pivotRows) {
                QElapsedTimer move;
                move.start();
                const int classMoves = 20;
                for (int i = 0; i < classMoves; ++i)
                    classList->next();
                // The average of 20 moves in milliseconds: 500 ms in all gives 25 ms a move.
                f.perClass = double(move.nsecsElapsed()) / 1e6 / classMoves;
                move.restart();
                const int studentMoves = 30;
                for (int i = 0; i < studentMoves; ++i)
                    pivotRows->next();
                f.perStudent = double(move.nsecsElapsed()) / 1e6 / studentMoves;
            }
        }
        sheet->close();
        sheet.reset();
        QVector<double> again;
        CollectionPivot pivot;
        for (int i = 0; i < 3; ++i)
            again << openSheet(false, sheet, &pivot);
        f.again = median(again);
        f.digest = digest(database.connection(), pivotRows(pivot));
        g_context = nullptr;
        return f;
    };

    // The first of three fresh schools also moves in the open sheet; the figures are the medians.
    auto medianThroughWindow = [&throughWindow](int students, int classes, bool moves) {
        WindowFigures f = throughWindow(students, classes, moves);
        QVector<double> firsts{f.first}, agains{f.again};
        for (int i = 0; i < 2; ++i) {
            const WindowFigures more = throughWindow(students, classes, false);
            firsts << more.first;
            agains << more.again;
        }
        f.first = median(firsts);
        f.again = median(agains);
        return f;
    };
    const int students = bench::sized(2000, 40), classes = bench::sized(50, 2), runs = bench::sized(3, 1);
    const WindowFigures big = medianThroughWindow(students, classes, true);
    const Timings t2 = compareOnFreshSchools(students, classes, runs, true);
    std::printf("2,000 students, 50 classes, 15 billed items (5 per session, 6 with reduction): %s\n",
                qPrintable(big.digest));
    // The digests compared are those from the last run of each way.
    std::printf(
        "  the program and the earlier preparation give %s\n",
        t2.digestNew == t2.digestLegacy
            ? "the same lines, identifiers and pivot"
            : qPrintable(QStringLiteral("DIFFERENT rows: %1 against %2").arg(t2.digestNew, t2.digestLegacy)));
    std::printf("  (medians of 3; floor = the same work through the raw engine in the same run)\n");
    // Each row gives the time, its floor, and the earlier preparation's time, with 0 where there
    // is none.
    printRow("first opening, through the window", big.first, median(t2.floorFirst), 0);
    printRow("first opening, preparation", median(t2.first), median(t2.floorFirst), median(t2.legacyFirst));
    printRow("re-opening unchanged, window", big.again, median(t2.floorAgain), 0);
    printRow("re-opening unchanged, preparation", median(t2.again), median(t2.floorAgain),
             median(t2.legacyAgain));
    {
        // A further school is used only for the breakdown by step.
        School steps(students, classes);
        std::printf("  steps of a first opening: %s\n", qPrintable(bench::stepTimes(steps.con)));
        std::printf("  steps of a re-opening:    %s\n", qPrintable(bench::stepTimes(steps.con)));
    }
    std::printf("  memory with the sheet open: peak %.1f MB, resident %.1f MB\n",
                double(big.peakOpen) / 1024.0, double(big.nowOpen) / 1024.0);
    std::printf("  moving to another class: %.1f ms; to another student: %.1f ms\n", big.perClass,
                big.perStudent);

    // The larger school gets a single comparison run, and its floors are a single sample.
    const WindowFigures huge = medianThroughWindow(bench::sized(8000, 80), bench::sized(200, 4), false);
    const Timings t8 = compareOnFreshSchools(bench::sized(8000, 80), bench::sized(200, 4), 1, true);
    std::printf("8,000 students, 200 classes, 15 billed items (through the window: medians of 3): %s\n",
                t8.digestNew == t8.digestLegacy ? "the same rows as the earlier preparation"
                                                : "DIFFERENT rows from the earlier preparation");
    printRow("first opening, through the window", huge.first, median(t8.floorFirst), 0);
    printRow("first opening, preparation", median(t8.first), median(t8.floorFirst), median(t8.legacyFirst));
    printRow("re-opening unchanged, window", huge.again, median(t8.floorAgain), 0);
    printRow("re-opening unchanged, preparation", median(t8.again), median(t8.floorAgain),
             median(t8.legacyAgain));
    // Each ratio divides the 8,000-student median by the 2,000-student one.
    std::printf("  8,000 against 2,000 through the window: first opening %.2fx, re-opening %.2fx\n",
                huge.first / big.first, huge.again / big.again);

    // A smaller school, both ways, from the same data: the plain way once, the set-based way on three fresh
    // copies (the median counts).
    const int smallStudents = bench::sized(400, 20), smallClasses = bench::sized(10, 2);
    // The plain way runs twice on the same school, first opening and re-opening, then amounts due
    // are added so its digest compares with the set-based one.
    School plainSchool(smallStudents, smallClasses);
    const double plainFirst = seconds([&] { preparePlain(plainSchool.con); });
    const double plainAgain = seconds([&] { preparePlain(plainSchool.con); });
    referenceAmountsDue(plainSchool.con);
    QVector<double> firsts, agains;
    QString df;
    for (int i = 0; i < 3; ++i) {
        School fastSchool(smallStudents, smallClasses);
        CollectionPivot pivot;
        firsts << seconds([&] { CollectionPrep(fastSchool.con, kYear, kMonth).runAll(); });
        agains << seconds([&] { pivot = CollectionPrep(fastSchool.con, kYear, kMonth).runAll(); });
        df = digest(fastSchool.con, pivotRows(pivot));
    }
    const QString dp = digest(plainSchool.con, pivotTable(plainSchool.con));
    std::printf("%d students, %d classes, 15 billed items: %s (%s)\n", smallStudents, smallClasses,
                qPrintable(df),
                dp == df ? "the same rows both ways"
                         : qPrintable(QStringLiteral("DIFFERENT: the plain way gives ") + dp));
    // The ratio is the plain time over the set-based median: 12 s against 0.2 s gives 60x.
    std::printf("  first opening: plain %.3f s, set-based %.3f s, ratio %.0fx\n", plainFirst, median(firsts),
                plainFirst / median(firsts));
    std::printf("  re-opening:    plain %.3f s, set-based %.3f s, ratio %.0fx\n", plainAgain, median(agains),
                plainAgain / median(agains));
    if (!told.isEmpty())
        std::printf("  messages: %s\n", qPrintable(told.join(QStringLiteral(" | "))));
    printLoad("at the end");
    // The responder is cleared before exit, while the captured list still exists.
    Messages::clearResponder();
    return 0;
}
