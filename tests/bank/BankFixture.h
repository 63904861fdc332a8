#pragma once

#include "../support/TestData.h"
#include "../support/TestDatabase.h"
#include "core/bank/Matching.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Balances.h"

#include <QHash>
#include <gtest/gtest.h>

// One class billed a flat 300.000 a month. September lists a student who leaves in it; October lists four
// students, two of them siblings, each owing the month's 300.000. Returns the student rows by code.
inline QHash<QString, qint64> makeBankSchool(Connection& con) {
    QHash<QString, qint64> rows;
    TestData data(con);
    data.add(TestData::SchoolYear{});
    data.add(TestData::GradeLevel{});
    data.add(TestData::SchoolClass{.lop = "Lá 1"});
    const qint64 fee = data.add(TestData::FeeItem{.maKt = "01", .tenKt = "Học phí", .soBuoi = "K"});
    data.inMonth(QStringLiteral("09/2017"));
    data.add(TestData::MonthFeeItem{.feeItem = fee, .soTien = 300000});
    rows["HS00300"] = data.add(TestData::Student{.hoTen = "Phạm Thu Em", .mshs = "HS00300", .thoiHoc = "C"});
    CollectionPrep(con, 2017, QStringLiteral("09/2017")).runAll();
    data.inMonth(QStringLiteral("10/2017"));
    data.add(TestData::MonthFeeItem{.feeItem = fee, .soTien = 300000});
    for (const auto& [code, name] :
         std::initializer_list<std::pair<const char*, const char*>>{{"HS00123", "Nguyễn Văn An"},
                                                                    {"HS00124", "Nguyễn Thị Bình"},
                                                                    {"HS00200", "Trần Minh Châu"},
                                                                    {"HS00201", "Lê Hoàng Dũng"}})
        rows[code] = data.add(TestData::Student{.hoTen = QString::fromUtf8(name), .mshs = code});
    CollectionPrep(con, 2017, QStringLiteral("10/2017")).runAll();
    return rows;
}

inline bank::StatementLine statementLine(int row, qint64 amount, const QString& memo,
                                         const QString& reference = {}, QDate date = QDate(2017, 10, 5),
                                         const QString& remitter = {}) {
    return bank::StatementLine{row, date, amount, memo, reference, remitter};
}

inline bank::Statement statementOf(const std::vector<bank::StatementLine>& lines) {
    bank::Statement s;
    s.fileName = QStringLiteral("SaoKe_102017.xlsx");
    s.bankShortName = QStringLiteral("VCB");
    s.lines = lines;
    for (const bank::StatementLine& l : lines)
        s.totalCredit += l.amount;
    return s;
}

inline StudentBalance balanceIn(Connection& con, const QString& code,
                                const QString& thang = QStringLiteral("10/2017")) {
    for (const StudentBalance& b : loadBalances(con, 2017, thang, 0))
        if (b.code == code)
            return b;
    ADD_FAILURE() << "no balance of " << code.toStdString();
    return {};
}

// The school above in a database of its own, without windows.
class BankFixture : public ::testing::Test {
protected:
    static bank::StatementLine line(int row, qint64 amount, const QString& memo,
                                    const QString& reference = {}, QDate date = QDate(2017, 10, 5),
                                    const QString& remitter = {}) {
        return statementLine(row, amount, memo, reference, date, remitter);
    }
    bank::StatementMatch match(const bank::Statement& s) {
        return bank::StatementMatch(s, bank::loadMatchingData(db.con(), 2017, s));
    }
    StudentBalance balanceOf(const QString& code) { return balanceIn(db.con(), code); }

    TestDatabase db;
    QHash<QString, qint64> rows = makeBankSchool(db.con());
};
