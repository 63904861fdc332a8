#pragma once

// A small school over two short school years, every month prepared, and random corrections of anything
// the month figures are made from, for comparing the figures kept with those worked out from scratch.
#include "TestData.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Balances.h"

#include <QStringList>
#include <random>

namespace monthcorrections {

inline const QStringList kMonths{QStringLiteral("09/2017"), QStringLiteral("10/2017"),
                                 QStringLiteral("11/2017"), QStringLiteral("09/2018"),
                                 QStringLiteral("10/2018"), QStringLiteral("11/2018")};
inline int yearOf(const QString& thang) {
    return thang.right(4).toInt();
}

// Two school years of three months, a class and two items each (meals per session with the reduction, a
// flat fee without), students HS01… with their lines prepared and a receipt or two.
inline void buildSchool(Connection& con, int students) {
    TestData data(con);
    for (int nam : {2017, 2018}) {
        data.inYear(nam);
        data.add(TestData::SchoolYear{.nam2 = nam, .thang1 = 9, .thang2 = 11});
        if (nam == 2017)
            data.add(TestData::GradeLevel{});
        data.add(TestData::SchoolClass{});
        const qint64 meals = data.add(TestData::FeeItem{.maKt = "01", .soBuoi = "C", .mienGiam = "C"});
        const qint64 fee = data.add(TestData::FeeItem{.maKt = "02", .soBuoi = "K"});
        for (const QString& thang : kMonths) {
            if (yearOf(thang) != nam)
                continue;
            data.inMonth(thang);
            data.add(TestData::MonthFeeItem{.feeItem = meals, .soBuoi = 20, .soTien = 25000});
            data.add(TestData::MonthFeeItem{.feeItem = fee, .soTien = 150000});
            for (int i = 1; i <= students; ++i)
                data.add(TestData::Student{.mshs = QStringLiteral("HS%1").arg(i, 2, 10, QLatin1Char('0')),
                                           .mienGiam = (i % 3) * 25});
            CollectionPrep(con, nam, thang).runAll();
        }
    }
}

// One random correction, each as a window or a person at isql would make it (a statement of its own, or
// a month's preparation). Returns what it did, for the trace of a failure.
class Corrector {
public:
    Corrector(Connection& con, unsigned seed) : m_con(con), m_rng(seed) {}

    QString correctOnce() {
        switch (pick(10)) {
        case 0:
            return onALine(QStringLiteral("GIAM_TRU"), QString::number(1000 * pick(60)));
        case 1:
            return onALine(QStringLiteral("SO_BUOI_NGHI"), QString::number(pick(6)));
        case 2:
            return onALine(QStringLiteral("DANH_DAU"),
                           pick(3) ? QStringLiteral("'C'") : QStringLiteral("'K'"));
        case 3:
            // The same value again: changes nothing.
            return onALine(QStringLiteral("SO_TIEN"), QStringLiteral("SO_TIEN"));
        case 4:
            return onAStudent();
        case 5:
            return addOrRemoveStudent();
        case 6:
            return onAMonthItem();
        case 7:
            return onACatalogueItem();
        default:
            return onAReceipt();
        }
    }

private:
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_rng)); }
    QString month() { return kMonths[pick(int(kMonths.size()))]; }
    // A random row of a table matching where, or 0.
    qint64 anyRow(const QString& table, const QString& where = QStringLiteral("1 = 1")) {
        const qint64 n =
            m_con.scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toLongLong();
        if (n == 0)
            return 0;
        return m_con
            .scalar(QStringLiteral("select ID from %1 where %2 order by ID rows %3 to %3")
                        .arg(table, where)
                        .arg(pick(int(n)) + 1))
            .toLongLong();
    }
    QString onALine(const QString& column, const QString& value) {
        const qint64 id = anyRow(QStringLiteral("DS_THU"));
        m_con.execute(QStringLiteral("update DS_THU set %1 = %2 where ID = %3").arg(column, value).arg(id));
        return QStringLiteral("line %1: %2 = %3").arg(id).arg(column, value);
    }
    QString onAStudent() {
        const qint64 id = anyRow(QStringLiteral("DSHS"));
        if (pick(2)) {
            const int percent = pick(5) * 25;
            m_con.execute(
                QStringLiteral("update DSHS set MIEN_GIAM = %1 where ID = %2").arg(percent).arg(id));
            return QStringLiteral("student row %1: reduction %2").arg(id).arg(percent);
        }
        m_con.execute(
            QStringLiteral("update DSHS set THOI_HOC = iif(THOI_HOC = 'C', 'K', 'C') where ID = %1").arg(id));
        return QStringLiteral("student row %1: leaves or stays").arg(id);
    }
    QString addOrRemoveStudent() {
        const QString thang = month();
        if (pick(2)) {
            const qint64 id = anyRow(QStringLiteral("DSHS"), QStringLiteral("THANG = '%1'").arg(thang));
            if (id == 0)
                return QStringLiteral("no student in %1 to remove").arg(thang);
            m_con.execute(QStringLiteral("delete from DS_THU where ID_DSHS = %1").arg(id));
            m_con.execute(QStringLiteral("delete from DSHS where ID = %1").arg(id));
            return QStringLiteral("student row %1 removed from %2").arg(id).arg(thang);
        }
        const QString code = QStringLiteral("HS%1").arg(pick(14) + 1, 2, 10, QLatin1Char('0'));
        const qint64 classId =
            m_con.scalar(QStringLiteral("select max(ID) from LOP_HOC where NAM = %1").arg(yearOf(thang)))
                .toLongLong();
        m_con.execute(
            QStringLiteral("insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC) values "
                           "(gen_id(GEN_ID, 1), %1, '%2', 'Em %3', '%3', %4, 'K')")
                .arg(classId)
                .arg(thang, code)
                .arg(pick(3) * 50));
        CollectionPrep(m_con, yearOf(thang), thang).runAll();
        return QStringLiteral("student %1 added to %2").arg(code, thang);
    }
    QString onAMonthItem() {
        const qint64 id = anyRow(QStringLiteral("DSKT"));
        if (pick(2)) {
            const int amount = 1000 * (10 + pick(30));
            m_con.execute(QStringLiteral("update DSKT set SO_TIEN = %1 where ID = %2").arg(amount).arg(id));
            const QString thang =
                m_con.scalar(QStringLiteral("select THANG from DSKT where ID = %1").arg(id)).toString();
            // The sheet takes the new amount into the lines when prepared again.
            if (pick(2))
                CollectionPrep(m_con, yearOf(thang), thang).runAll();
            return QStringLiteral("month item %1: amount %2").arg(id).arg(amount);
        }
        m_con.execute(
            QStringLiteral("update DSKT set DANH_DAU = iif(DANH_DAU = 'C', 'K', 'C') where ID = %1").arg(id));
        return QStringLiteral("month item %1: billed or not").arg(id);
    }
    QString onACatalogueItem() {
        const qint64 id = anyRow(QStringLiteral("DMKT"));
        const QString column = pick(2) ? QStringLiteral("MIEN_GIAM") : QStringLiteral("SO_BUOI");
        m_con.execute(
            QStringLiteral("update DMKT set %1 = iif(%1 = 'C', 'K', 'C') where ID = %2").arg(column).arg(id));
        return QStringLiteral("catalogue item %1: %2 switched").arg(id).arg(column);
    }
    QString onAReceipt() {
        const int what = pick(3);
        const qint64 receipt = anyRow(QStringLiteral("PHIEU_THU"));
        if (what == 0 && receipt) {
            m_con.execute(
                QStringLiteral("update PHIEU_THU set DA_HUY = iif(DA_HUY = 'C', 'K', 'C') where ID = %1")
                    .arg(receipt));
            return QStringLiteral("receipt %1 cancelled or restored").arg(receipt);
        }
        if (what == 1 && receipt) {
            const int amount = 1000 * (1 + pick(400));
            m_con.execute(
                QStringLiteral("update PHIEU_THU set SO_TIEN = %1 where ID = %2").arg(amount).arg(receipt));
            return QStringLiteral("receipt %1: amount %2").arg(receipt).arg(amount);
        }
        const qint64 row = anyRow(QStringLiteral("DSHS"));
        if (row == 0)
            return QStringLiteral("no student to pay");
        const int amount = 1000 * (1 + pick(400));
        m_con.execute(
            QStringLiteral(
                "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, ID_DSHS, MSHS, THANG, SO_TIEN, DA_HUY) "
                "select gen_id(GEN_ID, 1), 'R', gen_id(GEN_ID, 0), ID, MSHS, THANG, %1, 'K' "
                "from DSHS where ID = %2")
                .arg(amount)
                .arg(row));
        return QStringLiteral("student row %1 pays %2").arg(row).arg(amount);
    }

    Connection& m_con;
    std::mt19937 m_rng;
};

// Every student's balance in every month, one line each: from the figures kept (worked out first), or
// from every earlier line and receipt (the figures set aside inside a transaction that is rolled back).
inline QStringList balancesOf(Connection& con, MonthFigures figures) {
    QStringList out;
    for (const QString& thang : kMonths)
        for (const StudentBalance& b :
             loadBalances(con, yearOf(thang), thang, 0, BalanceItems::Left, figures))
            out << QStringLiteral("%1 %2: brought %3 due %4 back %5 paid %6")
                       .arg(thang, b.code)
                       .arg(b.broughtForward)
                       .arg(b.due)
                       .arg(b.givenBack)
                       .arg(b.paid);
    return out;
}
inline QStringList balancesFromScratch(Connection& con) {
    Transaction transaction(con);
    con.execute(QStringLiteral("delete from TONG_THANG_DA_TINH"));
    return balancesOf(con, MonthFigures::FromLines); // rolled back
}

// The figures stored, and those a database without any works out.
inline QStringList storedFigures(Connection& con) {
    QStringList out;
    for (const Row& r :
         con.query(QStringLiteral("select MSHS, KY, PHAI_THU, HOAN_SAU, HOAN_NGAY, DA_THU, CON_NO "
                                  "from TONG_THANG order by MSHS, KY"))
             .rows) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << v.toString();
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}
inline QStringList figuresFromScratch(Connection& con) {
    con.execute(QStringLiteral("delete from TONG_THANG"));
    con.execute(QStringLiteral("delete from TONG_THANG_DA_TINH"));
    con.execute(QStringLiteral("delete from TONG_THANG_CU"));
    while (sumFiguresStep(con)) {
    }
    return storedFigures(con);
}

} // namespace monthcorrections
