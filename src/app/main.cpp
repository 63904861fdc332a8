#include "app/AppStyle.h"
#include "app/Routes.h"
#include "core/DataModule.h"
#include "ui/main/GuardedApplication.h"
#include "ui/main/MainF.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TAVO"));
    applyAppStyle(app);
    TDataModule1 dataModule;
    DataModule1 = &dataModule;
    installRoutes();
    TMainF mainWindow;
    mainWindow.showMaximized();
    const int rc = app.exec();
    DataModule1 = nullptr;
    return rc;
}
