#pragma once

#include "core/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>

// Writes catalogue and month rows straight into the test database, as the earlier windows would.
struct Seed {
    explicit Seed(Connection& c, int year = 2017, QString month = QStringLiteral("09/2017"))
        : con(c), nam(year), thang(std::move(month)) {}

    Connection& con;
    int nam;
    QString thang;

    qint64 id() { return con.drawIds(1); }

    qint64 grade(const QString& name, int stt) {
        const qint64 i = id();
        Params p;
        p.set("ID", i);
        p.set("STT", stt);
        p.set("KHOI", name);
        con.execute("insert into KHOI_LOP (ID, STT, KHOI) values (:ID, :STT, :KHOI)", p);
        return i;
    }
    qint64 cls(qint64 grade, const QString& name, int year = 0) {
        const qint64 i = id();
        Params p;
        p.set("ID", i);
        p.set("NAM", year ? year : nam);
        p.set("K", grade);
        p.set("LOP", name);
        con.execute("insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (:ID, :NAM, :K, :LOP)", p);
        return i;
    }
    // A catalogue item: perSession and reduction are the flags "C"/"K".
    qint64 item(const QString& code, const QString& shortName, const QString& perSession,
                const QString& reduction) {
        const qint64 i = id();
        Params p;
        p.set("ID", i);
        p.set("NAM", nam);
        p.set("MA", code);
        p.set("TEN", QStringLiteral("Khoản ") + code);
        p.set("SB", perSession);
        p.set("VT", shortName);
        p.set("MG", reduction);
        con.execute("insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM) "
                    "values (:ID, :NAM, :MA, :TEN, :SB, :VT, :MG)",
                    p);
        return i;
    }
    // The item's row of the month; sessions empty for flat items.
    qint64 billed(qint64 dmkt, const QVariant& amount, const QVariant& sessions = {},
                  const QString& flag = QStringLiteral("C"), const QString& month = {}) {
        const qint64 i = id();
        Params p;
        p.set("ID", i);
        p.set("D", dmkt);
        p.set("NAM", nam);
        p.set("T", month.isEmpty() ? thang : month);
        p.set("F", flag);
        p.set("SB", sessions);
        p.set("ST", amount);
        con.execute("insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN) "
                    "values (:ID, :D, :NAM, :T, :F, :SB, :ST)",
                    p);
        return i;
    }
    qint64 student(qint64 cls, const QString& code, const QString& name, double reduction = 0,
                   const QString& month = {}) {
        const qint64 i = id();
        Params p;
        p.set("ID", i);
        p.set("L", cls);
        p.set("T", month.isEmpty() ? thang : month);
        p.set("N", name);
        p.set("M", code);
        p.set("G", reduction);
        con.execute("insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, NGAY_SINH, MIEN_GIAM, THOI_HOC) "
                    "values (:ID, :L, :T, :N, :M, null, :G, 'K')",
                    p);
        return i;
    }
    void untick(qint64 dskt) {
        Params p;
        p.set("ID", dskt);
        con.execute("update DSKT set DANH_DAU = 'K' where ID = :ID", p);
    }
    void tick(qint64 dskt) {
        Params p;
        p.set("ID", dskt);
        con.execute("update DSKT set DANH_DAU = 'C' where ID = :ID", p);
    }
    void removeStudent(qint64 dshs) {
        Params p;
        p.set("ID", dshs);
        con.execute("delete from DSHS where ID = :ID", p);
    }

    // The line of a student row for a month's item, as a map of its columns (empty when there is none).
    QVariantMap line(qint64 dshs, qint64 dskt) {
        Params p;
        p.set("S", dshs);
        p.set("K", dskt);
        const QueryResult r = con.query("select * from DS_THU where ID_DSHS = :S and ID_DSKT = :K", p);
        QVariantMap m;
        if (r.rows.isEmpty())
            return m;
        for (int i = 0; i < r.fields.size(); ++i)
            m.insert(r.fields[i].name, r.rows[0][i]);
        m.insert("COUNT", int(r.rows.size()));
        return m;
    }
    void setLine(qint64 dshs, qint64 dskt, const QString& column, const QVariant& value) {
        Params p;
        p.set("S", dshs);
        p.set("K", dskt);
        p.set("V", value);
        con.execute(
            QStringLiteral("update DS_THU set %1 = :V where ID_DSHS = :S and ID_DSKT = :K").arg(column), p);
    }
};
