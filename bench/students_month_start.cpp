// Starting a month: the students still at school in September copied into October, 2,000 of them, beside the
// floor (the same loop through the raw engine in the same run) and the copy as it was before (numbered with
// row_number()), with the rows of both compared.
#include "BenchSupport.h"
#include "RawEngine.h"
#include "core/Calendar.h"
#include "core/Connection.h"
#include "core/students/StudentList.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {
using bench::median;
using bench::printLoad;
using bench::printRow;
using bench::seconds;

const int kYear = 2017;

// A school year with 50 classes and 2,000 students in September, every fifth with a reduction.
struct School {
    QTemporaryDir dir;
    Connection con;
    School() {
        const QString path = dir.path() + QStringLiteral("/DATA/TAVO.FDB");
        Connection::createDatabase(path);
        con.setDatabase(path);
        con.executeRaw(QStringLiteral(R"(execute block as
declare c int; declare s int; declare g bigint;
begin
  insert into NAM_HOC (NAM, NAM2, THANG1, THANG2) values (2017, 2018, '09', '05');
  g = next value for GEN_ID;
  insert into KHOI_LOP (ID, STT, KHOI) values (:g, 1, 'Khối 1');
  c = 0;
  while (c < 50) do begin
    insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (100000 + :c, 2017, :g, 'Lớp ' || :c);
    c = c + 1;
  end
  s = 0;
  while (s < 2000) do begin
    insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC)
      values (next value for GEN_ID, 100000 + mod(:s, 50), '09/2017', 'Nguyễn Văn Học Sinh ' || :s,
              'HS' || lpad(:s, 5, '0'), iif(mod(:s, 5) = 0, 50, 0), 'K');
    s = s + 1;
  end
end)"));
    }
};

// The month copy as it was: one statement numbering the rows with row_number().
void startMonthLegacy(Connection& con, int nam, const QString& thang) {
    Transaction tr(con);
    const QString from = previousMonth(thang);
    (void)nam;
    const qint64 count =
        con.scalar(QStringLiteral("select count(*) from DSHS where THOI_HOC = 'K' and thang = :pthang"),
                   {{"pthang", from}})
            .toLongLong();
    const qint64 firstId = con.drawIds(count);
    con.execute(
        QStringLiteral("insert into DSHS (ID, ID_LOP, HO_TEN, MSHS, NGAY_SINH, THOI_HOC, MIEN_GIAM, THANG) "
                       "select cast(:firstId as bigint) + row_number() over (order by ID) - 1, "
                       "ID_LOP, coalesce(HO_TEN, ''), coalesce(MSHS, ''), NGAY_SINH, "
                       "coalesce(THOI_HOC, ''), coalesce(MIEN_GIAM, 0), cast(:THANG as varchar(7)) "
                       "from DSHS where THOI_HOC = 'K' and thang = :pthang"),
        {{"pthang", from}, {"firstId", firstId}, {"THANG", thang}});
    tr.commit();
}

QString monthDigest(Connection& con, const QString& thang) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const Row& r : con.query(QStringLiteral("select ID, ID_LOP, HO_TEN, MSHS, NGAY_SINH, THOI_HOC, "
                                                 "MIEN_GIAM, THANG from DSHS where THANG = :t order by ID"),
                                  {{"t", thang}})
                            .rows)
        for (const QVariant& v : r)
            h.addData((v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '|');
    return QString::fromLatin1(h.result().toHex().left(12));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    printLoad("at the start");
    // Starting October from September's 2,000 students.
    {
        QVector<double> now, before, floorCopy;
        QString dNow, dBefore;
        for (int i = 0; i < bench::sized(3, 1); ++i) {
            {
                School a;
                now << seconds(
                    [&] { studentlist::startMonthFromPrevious(a.con, kYear, QStringLiteral("10/2017")); });
                dNow = monthDigest(a.con, QStringLiteral("10/2017"));
            }
            {
                School b;
                before << seconds([&] { startMonthLegacy(b.con, kYear, QStringLiteral("10/2017")); });
                dBefore = monthDigest(b.con, QStringLiteral("10/2017"));
            }
            {
                School c;
                const qint64 base = c.con.drawIds(2000);
                const QString path = c.con.database();
                c.con.close();
                RawEngine raw(path);
                floorCopy << seconds([&] {
                    raw.run(
                        {QStringLiteral(
                             "execute block as declare N bigint = 0; declare L bigint; declare H "
                             "varchar(100) "
                             "character set UTF8; declare M varchar(20) character set UTF8; begin for select "
                             "ID_LOP, HO_TEN, MSHS from DSHS where THANG = '09/2017' and THOI_HOC = 'K' "
                             "order "
                             "by ID into :L, :H, :M do begin insert into DSHS (ID, ID_LOP, HO_TEN, MSHS, "
                             "THOI_HOC, MIEN_GIAM, THANG) values (%1 + :N, :L, :H, :M, 'K', 0, '10/2017'); N "
                             "= N + 1; end end")
                             .arg(base)});
                });
            }
        }
        std::printf("starting a month of 2,000 students: %s\n",
                    dNow == dBefore ? "the same rows and identifiers as before"
                                    : "DIFFERENT rows from before");
        printRow("month copy", median(now), median(floorCopy), median(before));
    }

    printLoad("at the end");
    return 0;
}
