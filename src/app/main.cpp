#include "app/AppStyle.h"
#include "app/Routes.h"
#include "core/AppDatabase.h"
#include "ui/main/GuardedApplication.h"
#include "ui/main/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TAVO"));
    applyAppStyle(app);
    AppDatabase dataModule;
    DataModule1 = &dataModule;
    installRoutes();
    MainWindow mainWindow;
    mainWindow.showMaximized();
    const int rc = app.exec();
    DataModule1 = nullptr;
    return rc;
}
