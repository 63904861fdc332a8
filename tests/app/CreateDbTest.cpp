#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct ProgramRun {
    int exitCode;
    QString out;
};

ProgramRun createDb(const QStringList& args, const QString& workingDir) {
    QProcess p;
    p.setWorkingDirectory(workingDir);
    p.start(QStringLiteral(TAVO_CREATEDB), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}
} // namespace

TEST(CreateDb, OptionsPrintTheUsageAndCreateNoFile) {
    QTemporaryDir dir;
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {{{"--help"}, 0}, {{"-h"}, 0}, {{"--force"}, 2}, {{"a.fdb", "b.fdb"}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun r = createDb(c.args, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.startsWith("Usage: tavo-createdb")) << r.out.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}

TEST(CreateDb, APathIsCreatedOnceAndThenKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("TAVO.FDB");
    ProgramRun r = createDb({path}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("Database created")) << r.out.toStdString();
    const qint64 size = QFileInfo(path).size();
    EXPECT_GT(size, 0);
    r = createDb({path}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("Database kept")) << r.out.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), size);
}
