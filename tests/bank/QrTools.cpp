/*
 * Test helpers that check the program's payment QR codes without its own code. One splits an EMVCo
 * payload into its id-to-value objects. The other two read QR symbols from a PNG with zbarimg, or
 * from every page of a PDF after pdftoppm renders it. On failure each reports to the running gtest
 * test and returns an empty result, so the caller's own checks fail too.
 */
#include "QrTools.h"

// From the reports' test tools.
QString runTool(const QString& program, const QStringList& args);

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

// Each object is two characters of id, two digits of length, then that many bytes of value;
// "0002AB" gives "00" → "AB" and moves the reading position on by six.
QMap<QString, QByteArray> emvObjects(const QByteArray& payload) {
    QMap<QString, QByteArray> out;
    qsizetype at = 0;
    while (at < payload.size()) {
        bool ok = false;
        const QString id = QString::fromLatin1(payload.mid(at, 2));
        const int length = payload.mid(at + 2, 2).toInt(&ok);
        if (!ok || at + 4 + length > payload.size() || out.contains(id)) {
            ADD_FAILURE() << "not a run of data objects: " << payload.toStdString();
            return {};
        }
        out.insert(id, payload.mid(at + 4, length));
        at += 4 + length;
    }
    return out;
}

QStringList decodeQrImage(const QString& png) {
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    // Exit code 4: the image has no symbol.
    if (!p.waitForFinished(60000) || (p.exitCode() != 0 && p.exitCode() != 4)) {
        ADD_FAILURE() << "zbarimg failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList decodeQrPdf(const QString& pdf, const QString& dir) {
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                         pdf, dir + QStringLiteral("/page")});
    QStringList out;
    for (const QString& png : QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        out += decodeQrImage(dir + QLatin1Char('/') + png);
    return out;
}
