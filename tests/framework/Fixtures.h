#pragma once

#include "../support/TestApp.h"
#include "core/DataSet.h"

#include <QApplication>
#include <QWidget>
#include <memory>

// Grade levels K1..Kn in KHOI_LOP and a list query over them, as the catalogue windows use.
class ListTest : public AppTest {
protected:
    void seed(int rows) {
        for (int i = 1; i <= rows; ++i)
            app->exec(QString("insert into KHOI_LOP (ID, STT, KHOI) values (%1, %1, 'K%1')").arg(i));
    }
    std::unique_ptr<DataSet> makeList(const QString& where = QString()) {
        auto ds = std::make_unique<DataSet>(&app->con());
        ds->setSQL("select * from KHOI_LOP" + (where.isEmpty() ? QString() : " where " + where) +
                   " order by STT");
        return ds;
    }
    QString khoi(qint64 id) {
        return app
            ->scalar("select KHOI from KHOI_LOP where ID = :id",
                     [&] {
                         Params p;
                         p.set("id", id);
                         return p;
                     }())
            .toString();
    }
};

inline void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}
