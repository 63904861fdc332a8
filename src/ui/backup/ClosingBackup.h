#pragma once

#include <QDateTime>

class Connection;
class QMainWindow;
class QWidget;

// The automatic backup seen from the program: made when it closes, its failure told at the next start.
namespace closingbackup {

// When the program closes: backs up without asking if this run changed anything and today has no backup
// yet (see backup::backUpAtClose), with a wait window meanwhile. Today is Clock's.
void backUpIfDue(Connection& con);

// At start: the failure of the last automatic backup, if it failed, in an error box.
void tellLastFailure(QWidget* parent);

// At start, with a database on a server: when no verified backup of the server made within a day before
// now is recorded, says so in window's status bar (a line that stays, without a box to answer).
void tellMissingServerBackup(QMainWindow* window, Connection& con,
                             const QDateTime& now = QDateTime::currentDateTime());

} // namespace closingbackup
