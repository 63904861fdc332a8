#include "core/DataSet.h"
#include "../support/TestData.h"
#include "../support/TestDatabase.h"
#include "core/DbError.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TestDatabase>();
        // Identifiers 1, 2, 3: the fresh database's sequence starts at 1.
        TestData data(app->con());
        for (int i = 1; i <= 3; ++i)
            ASSERT_EQ(data.add(TestData::GradeLevel{.stt = i, .khoi = QString("K%1").arg(i)}), i);
        ds = std::make_unique<DataSet>(&app->con());
        ds->setSQL("select * from KHOI_LOP order by STT");
    }
    std::unique_ptr<TestDatabase> app;
    std::unique_ptr<DataSet> ds;
};
} // namespace

TEST_F(DataSetTest, MovesAndBofEof) {
    ds->open();
    EXPECT_TRUE(ds->bof());
    EXPECT_FALSE(ds->eof());
    EXPECT_EQ(ds->value("KHOI").toString(), QString("K1"));
    ds->next();
    ds->next();
    EXPECT_FALSE(ds->eof());
    ds->next();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->value("KHOI").toString(), QString("K3"));
    ds->prior();
    EXPECT_FALSE(ds->eof());
    ds->first();
    EXPECT_TRUE(ds->bof());
    ds->last();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->recNo(), 2);
    ds->close();
    ds->setSQL("select * from KHOI_LOP where ID < 0");
    ds->open();
    EXPECT_TRUE(ds->bof() && ds->eof() && ds->isEmpty());
}

TEST_F(DataSetTest, AppendRunsAfterInsertAndPostWritesTheRow) {
    int inserts = 0, posts = 0;
    ds->setHook(DataSet::Hook::AfterInsert, [&](DataSet& d) {
        ++inserts;
        d.setValue("ID", 10);
    });
    ds->setHook(DataSet::Hook::AfterPost, [&](DataSet&) { ++posts; });
    ds->open();
    ds->append();
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(ds->state(), DataSet::State::Insert);
    ds->setValue("KHOI", QString::fromUtf8("Lá"));
    ds->post();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(ds->state(), DataSet::State::Browse);
    EXPECT_EQ(app->scalar("select KHOI from KHOI_LOP where ID = 10").toString(), QString::fromUtf8("Lá"));
    // Post with nothing pending does nothing.
    ds->post();
    EXPECT_EQ(posts, 1);
    // Edit then post runs the event again and writes the row unchanged.
    ds->edit();
    ds->post();
    EXPECT_EQ(posts, 2);
}

TEST_F(DataSetTest, EditOnEmptySetAppends) {
    ds->setSQL("select * from KHOI_LOP where ID < 0");
    int inserts = 0;
    ds->setHook(DataSet::Hook::AfterInsert, [&](DataSet&) { ++inserts; });
    ds->open();
    ds->edit();
    EXPECT_EQ(ds->state(), DataSet::State::Insert);
    EXPECT_EQ(inserts, 1);
    ds->cancel();
    EXPECT_TRUE(ds->isEmpty());
}

TEST_F(DataSetTest, CancellingAnAppendedRowReturnsToTheRowBefore) {
    ds->open();
    ds->next();
    ds->append();
    EXPECT_EQ(ds->recordCount(), 4);
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->value("KHOI").toString(), QString("K2"));
    EXPECT_EQ(app->count("KHOI_LOP"), 3);
}

TEST_F(DataSetTest, UpdateWritesOnlyChangedColumnsByID) {
    ds->open();
    ds->next();
    app->exec("update KHOI_LOP set TUOI = 'ngoài' where ID = 2"); // changed behind the data set
    ds->setValue("KHOI", QString("Mới"));
    ds->post();
    const QueryResult r = app->query("select KHOI, TUOI from KHOI_LOP where ID = 2");
    EXPECT_EQ(r.rows[0][0].toString(), QString("Mới"));
    EXPECT_EQ(r.rows[0][1].toString(), QString("ngoài"));
}

TEST_F(DataSetTest, GivenStatementsUseOldValues) {
    ds->setInsertSQL("insert into KHOI_LOP (ID, STT, KHOI) values (:ID, :STT, :KHOI)");
    ds->setDeleteSQL("delete from KHOI_LOP where ID = :Old_ID and KHOI = :Old_KHOI");
    ds->open();
    ds->remove();
    EXPECT_EQ(app->count("KHOI_LOP", "ID = 1"), 0);
    ds->append();
    ds->setValue("ID", 77);
    ds->setValue("STT", 9);
    ds->setValue("KHOI", QString("X"));
    ds->post();
    EXPECT_EQ(app->scalar("select KHOI from KHOI_LOP where ID = 77").toString(), QString("X"));
}

TEST_F(DataSetTest, RefreshPostsChangedRowDropsUnchangedAndKeepsPosition) {
    ds->open();
    ds->next();
    ds->setValue("KHOI", QString("Đổi"));
    TestData(app->con()).add(TestData::GradeLevel{.stt = 0, .khoi = "K0"}); // sorts first
    ds->refresh();
    EXPECT_EQ(app->scalar("select KHOI from KHOI_LOP where ID = 2").toString(), QString("Đổi"));
    EXPECT_EQ(ds->value("ID").toLongLong(), 2);
    EXPECT_EQ(ds->recNo(), 2);
    ds->append(); // nothing typed
    ds->refresh();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(app->count("KHOI_LOP"), 4);
}

TEST_F(DataSetTest, FailedPostKeepsTheRowPending) {
    ds->open();
    ds->setValue("STT", QString("không phải số"));
    EXPECT_THROW(ds->post(), DbError);
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
    EXPECT_EQ(ds->value("STT").toString(), QString("không phải số"));
    ds->cancel();
    EXPECT_EQ(ds->value("STT").toInt(), 1);
}

TEST_F(DataSetTest, DeleteAndJoinedQueryWritesFirstTable) {
    const qint64 lop = TestData(app->con()).add(TestData::SchoolClass{.grade = 1, .lop = "A"});
    DataSet j(&app->con());
    j.setSQL("select l.ID, l.LOP, k.KHOI from LOP_HOC l join KHOI_LOP k on k.ID = l.ID_KHOI_LOP");
    j.open();
    j.setValue("LOP", QString("B"));
    j.post();
    EXPECT_EQ(app->scalar("select LOP from LOP_HOC where ID = :id", {{"id", lop}}).toString(), QString("B"));
    EXPECT_EQ(app->scalar("select KHOI from KHOI_LOP where ID = 1").toString(), QString("K1"));
    j.remove();
    EXPECT_EQ(app->count("LOP_HOC"), 0);
    EXPECT_EQ(app->count("KHOI_LOP"), 3);
    EXPECT_TRUE(j.isEmpty());
}

TEST_F(DataSetTest, NotificationsOnOpenMoveAndValueChange) {
    DataSource src(ds.get());
    QList<int> changes;
    QObject::connect(&src, &DataSource::dataChange, [&](int f) { changes << f; });
    ds->open();
    ds->next();
    ds->setValue("KHOI", QString("Z"));
    ASSERT_GE(changes.size(), 3);
    EXPECT_EQ(changes.last(), ds->fieldIndex("KHOI"));
}

// Each step tells the bound controls what changed, in one order the grid and the bars rely on; nothing while
// controls are disabled, everything at once when they are enabled again.
TEST_F(DataSetTest, EachStepTellsTheControlsInOrder) {
    QStringList heard;
    QObject::connect(ds.get(), &DataSet::activeChanged, [&] { heard << "active"; });
    QObject::connect(ds.get(), &DataSet::layoutReset, [&] { heard << "layout"; });
    QObject::connect(ds.get(), &DataSet::rowAppended, [&](int r) { heard << QString("appended %1").arg(r); });
    QObject::connect(ds.get(), &DataSet::rowRemoved, [&](int r) { heard << QString("removed %1").arg(r); });
    QObject::connect(ds.get(), &DataSet::stateChanged, [&] { heard << "state"; });
    QObject::connect(ds.get(), &DataSet::rowChanged, [&](int r) { heard << QString("row %1").arg(r); });
    QObject::connect(ds.get(), &DataSet::currentChanged,
                     [&](int r) { heard << QString("current %1").arg(r); });
    QObject::connect(ds.get(), &DataSet::dataChange, [&](int f) { heard << QString("data %1").arg(f); });
    const QString khoi = QString::number(2); // select *: ID, STT, KHOI, TUOI
    const struct {
        const char* step;
        std::function<void()> run;
        QStringList expected;
    } steps[] = {
        {"open", [&] { ds->open(); }, {"active", "layout", "state", "current 0", "data -1"}},
        {"next", [&] { ds->next(); }, {"current 1", "data -1"}},
        {"append", [&] { ds->append(); }, {"appended 3", "state", "current 3", "data -1"}},
        {"cancel an appended row", [&] { ds->cancel(); }, {"removed 3", "state", "current 1", "data -1"}},
        {"type", [&] { ds->setValue("KHOI", QString("Z")); }, {"state", "row 1", "data " + khoi}},
        {"post", [&] { ds->post(); }, {"state", "row 1", "data -1"}},
        {"edit", [&] { ds->edit(); }, {"state"}},
        {"cancel an edit", [&] { ds->cancel(); }, {"state", "row 1", "current 1", "data -1"}},
        {"delete", [&] { ds->remove(); }, {"removed 1", "current 1", "data -1"}},
        {"refresh", [&] { ds->refresh(); }, {"layout", "current 1", "data -1"}},
        {"close", [&] { ds->close(); }, {"active", "layout", "state", "current -1", "data -1"}},
        {"open with controls disabled",
         [&] {
             ds->disableControls();
             ds->open();
             ds->next();
         },
         {}},
        {"enable controls",
         [&] { ds->enableControls(); },
         {"active", "layout", "state", "current 1", "data -1"}},
    };
    for (const auto& s : steps) {
        heard.clear();
        s.run();
        EXPECT_EQ(heard, s.expected) << s.step;
    }
    EXPECT_EQ(app->count("KHOI_LOP"), 2);
    EXPECT_EQ(app->scalar("select KHOI from KHOI_LOP where ID = 3").toString(), QString("K3"));
}

// A window's steps run inside the data set's own: a refusal before a save keeps the row pending and writes
// nothing; a step runs even while controls are disabled. A second step for one hook would silently replace
// the first: it is refused and the first one stays.
TEST_F(DataSetTest, HooksRunInsideTheirStepAndAreSetOnce) {
    QStringList ran;
    ds->setHook(DataSet::Hook::BeforePost, [&](DataSet& d) {
        ran << "before post";
        if (d.value("KHOI").toString().isEmpty())
            throw AppError(QString("Chưa nhập tên khối."));
    });
    ds->setHook(DataSet::Hook::AfterPost, [&](DataSet&) { ran << "after post"; });
    ds->setHook(DataSet::Hook::AfterInsert, [&](DataSet& d) {
        ran << "after insert";
        d.setValue("ID", 10);
        d.setValue("STT", 4);
    });
    EXPECT_THROW(ds->setHook(DataSet::Hook::AfterPost, [&](DataSet&) { ran << "second"; }), std::logic_error);
    ds->open();
    ds->disableControls();
    ds->append();
    EXPECT_THROW(ds->post(), AppError);
    EXPECT_EQ(ds->state(), DataSet::State::Insert);
    EXPECT_EQ(app->count("KHOI_LOP"), 3);
    ds->setValue("KHOI", QString("K4"));
    ds->post();
    ds->enableControls();
    EXPECT_EQ(ran, QStringList({"after insert", "before post", "before post", "after post"}));
    EXPECT_EQ(app->scalar("select KHOI from KHOI_LOP where ID = 10").toString(), QString("K4"));
}

// Values their columns cannot hold are refused before the engine sees them, naming the field as the user
// knows it and its limit; the row stays pending and nothing is written.
TEST_F(DataSetTest, ValuesBeyondTheirColumnAreRefusedBeforeTheyAreWritten) {
    const struct {
        const char* field;
        QVariant value;
        const char* message; // empty: the value fits and is written
    } cases[] = {
        {"KHOI", QString(100, QChar(u'ả')), ""},
        {"KHOI", QString(101, QChar(u'ả')), "Tên khối lớp dài tối đa 100 ký tự"},
        {"TUOI", QString(51, 'x'), "TUOI dài tối đa 50 ký tự"},
        {"STT", qint64(2147483647), ""},
        {"STT", qint64(2147483648LL), "STT: số quá lớn (tối đa 2.147.483.647)"},
        {"STT", qint64(-2147483649LL), "STT: số quá nhỏ (tối thiểu -2.147.483.648)"},
        {"STT", 1e20, "STT: số quá lớn (tối đa 2.147.483.647)"},
        {"ID", 1e20, "ID: số quá lớn (tối đa 9.223.372.036.854.775.807)"},
    };
    ds->open();
    ds->setFieldCaption("KHOI", "Tên khối lớp");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        ds->setRecNo(0);
        const QVariant before =
            app->con().scalar("select " + QString(c.field) + " from KHOI_LOP where ID = 1");
        ds->setValue(c.field, c.value);
        if (QString(c.message).isEmpty()) {
            ds->post();
            EXPECT_EQ(
                app->con().scalar("select " + QString(c.field) + " from KHOI_LOP where ID = 1").toString(),
                c.value.toString());
            continue;
        }
        try {
            ds->post();
            ADD_FAILURE() << "posted";
        } catch (const DbError&) {
            ADD_FAILURE() << "reached the engine";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QString(c.message));
        }
        EXPECT_EQ(ds->state(), DataSet::State::Edit);
        EXPECT_EQ(app->con().scalar("select " + QString(c.field) + " from KHOI_LOP where ID = 1"), before);
        ds->cancel();
    }
}
