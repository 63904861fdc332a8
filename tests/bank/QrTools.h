#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The data objects of an EMVCo payload (id → value), read without the program's own code; empty with a
// failure when the lengths do not add up.
QMap<QString, QByteArray> emvObjects(const QByteArray& payload);

// Every QR symbol zbarimg finds on the image (none is not an error).
QStringList decodeQrImage(const QString& png);
// Every QR symbol on every page of a PDF, rendered with pdftoppm into dir.
QStringList decodeQrPdf(const QString& pdf, const QString& dir);
