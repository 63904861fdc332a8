#pragma once

#include "../support/TestApp.h"

#include <QDate>

// Grade levels, classes and student rows written straight into a test database.
struct StudentData {
    Connection& con;

    qint64 khoi(int stt, const QString& name) {
        const qint64 id = con.drawIds(1);
        Params p;
        p.set("ID", id);
        p.set("STT", stt);
        p.set("KHOI", name);
        con.execute("insert into KHOI_LOP (ID, STT, KHOI) values (:ID, :STT, :KHOI)", p);
        return id;
    }
    qint64 lop(int nam, qint64 idKhoi, const QString& name) {
        const qint64 id = con.drawIds(1);
        Params p;
        p.set("ID", id);
        p.set("NAM", nam);
        p.set("K", idKhoi);
        p.set("LOP", name);
        con.execute("insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (:ID, :NAM, :K, :LOP)", p);
        return id;
    }
    qint64 hs(qint64 idLop, const QString& thang, const QString& mshs, const QVariant& name,
              const QDate& born = {}, double mienGiam = 0, const QString& thoiHoc = "K") {
        const qint64 id = con.drawIds(1);
        Params p;
        p.set("ID", id);
        p.set("L", idLop);
        p.set("T", thang);
        p.set("M", mshs);
        p.set("H", name);
        p.set("N", born.isValid() ? QVariant(born) : QVariant());
        p.set("G", mienGiam);
        p.set("K", thoiHoc);
        con.execute("insert into DSHS (ID, ID_LOP, THANG, MSHS, HO_TEN, NGAY_SINH, MIEN_GIAM, THOI_HOC) "
                    "values (:ID, :L, :T, :M, :H, :N, :G, :K)",
                    p);
        return id;
    }
    qint64 rows(const QString& thang) {
        Params p;
        p.set("T", thang);
        return con.query("select count(*) from DSHS where THANG = :T", p).rows[0][0].toLongLong();
    }
};
