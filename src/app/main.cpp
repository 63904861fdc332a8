#include "app/AppStyle.h"
#include "app/CommandLine.h"
#include "app/FirstStart.h"
#include "app/Termination.h"
#include "core/AppContext.h"
#include "core/AppDatabase.h"
#include "core/Settings.h"
#include "core/Version.h"
#include "core/backup/SafeUpgrade.h"
#include "ui/backup/ClosingBackup.h"
#include "ui/connection/PasswordStore.h"
#include "ui/connection/StartupSignIn.h"
#include "ui/framework/QtTranslations.h"
#include "ui/main/GuardedApplication.h"
#include "ui/main/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const CommandLine commandLine = readCommandLine(argc, argv); // --help and --version need no display
    if (commandLine.exitCode)
        return *commandLine.exitCode;
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TAVO"));
    QApplication::setApplicationVersion(programVersion());
    applyAppStyle(app);
    installQtTranslations(app);
    const Termination termination; // before the database: its handlers come first
    if (!commandLine.database.isEmpty())
        ConnectionSettings::useDatabaseForThisRun(commandLine.database);
    AppDatabase database;
    const FirstStart firstStart(database);
    const std::unique_ptr<PasswordStore> keyring = desktopPasswordStore();
    const StartupResult opened = openDatabaseAtStartup(database, keyring.get());
    if (opened == StartupResult::Quit || termination.requested())
        return 0;
    backup::upgradeAtStartup(database.connection()); // before anything reads the file
    AppContext context(database.connection());
    // A failure the start-up has shown is not shown again.
    MainWindow mainWindow(context, nullptr,
                          opened == StartupResult::NotOpened ? MainWindow::OpenFailure::AlreadyReported
                                                             : MainWindow::OpenFailure::Report);
    mainWindow.showAtStart();
    firstStart.tellWhere(&mainWindow);
    // A signal handled in a start-up box has stopped the loops already; exec() would start them again.
    if (termination.requested())
        return 0;
    closingbackup::tellLastFailure(&mainWindow);
    closingbackup::tellMissingServerBackup(&mainWindow, database.connection());
    const int code = app.exec();
    if (!termination.requested())
        closingbackup::backUpIfDue(database.connection());
    return code;
}
