#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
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

TEST(Program, ClosesCleanlyOnTermination) {
    // The program with its database beside it, in a folder of its own.
    QTemporaryDir dir;
    const QString program = dir.filePath("tavo");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVO_PROGRAM), program));
    ASSERT_EQ(createDb({dir.filePath("DATA/TAVO.FDB")}, dir.path()).exitCode, 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Wait until the program catches SIGTERM (bit 14 of the caught-signals mask), then a little more
    // for the main window to be up.
    const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
    bool catching = false;
    for (int i = 0; i < 300 && !catching && p.state() == QProcess::Running; ++i) {
        QFile f(status);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("SigCgt:"))
                    catching = (line.mid(7).trimmed().toULongLong(nullptr, 16) >> 14) & 1;
        if (!catching)
            QThread::msleep(50);
    }
    ASSERT_TRUE(catching) << p.readAllStandardError().toStdString();
    QThread::msleep(500);
    ASSERT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}
