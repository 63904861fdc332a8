#pragma once

#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/DataSet.h"

#include <QApplication>
#include <QWidget>
#include <memory>

// Grade levels K1..Kn in KHOI_LOP and a list query over them, as the catalogue windows use.
class ListTest : public AppTest {
protected:
    void seed(int rows) {
        TestData data(app->con());
        for (int i = 1; i <= rows; ++i)
            m_gradeIds << data.add(TestData::GradeLevel{.stt = i, .khoi = QString("K%1").arg(i)});
    }
    // The ID of the n-th grade level seeded (from 1).
    qint64 gradeId(int n) const { return m_gradeIds.at(n - 1); }
    std::unique_ptr<DataSet> makeList(const QString& where = QString()) {
        auto ds = std::make_unique<DataSet>(&app->con());
        ds->setSQL("select * from KHOI_LOP" + (where.isEmpty() ? QString() : " where " + where) +
                   " order by STT");
        return ds;
    }
    // KHOI of the n-th grade level seeded (from 1), as stored now.
    QString khoi(int n) {
        return app->scalar("select KHOI from KHOI_LOP where ID = :id", {{"id", gradeId(n)}}).toString();
    }

private:
    QList<qint64> m_gradeIds;
};

inline void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}
