/*
 * Runs external tools so report tests can read exported files back as text: pdftotext for PDFs,
 * and python3 with openpyxl for workbooks.
 */
#include "ReportFixture.h"

QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits up to sixty seconds. A timeout, a crash or a non-zero exit adds a non-fatal test
    // failure carrying the tool's stderr, and returns an empty string.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& path, int page) {
    QStringList args{"-layout", "-enc", "UTF-8"};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return runTool("pdftotext", args << path << "-");
}

QString readWorkbook(const QString& path, const QString& script) {
    return runTool("/usr/bin/python3",
                   {"-c", "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n" + script, path});
}
