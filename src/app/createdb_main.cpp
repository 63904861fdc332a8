// Creates the empty database beside the installed program when none is there.
#include "core/Connection.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QCoreApplication::applicationDirPath() + QStringLiteral("/DATA/TAVO.FDB");
    if (QFileInfo::exists(path)) {
        std::printf("Database kept: %s\n", qPrintable(path));
        return 0;
    }
    try {
        Connection::createDatabase(path);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    std::printf("Database created: %s\n", qPrintable(path));
    return 0;
}
