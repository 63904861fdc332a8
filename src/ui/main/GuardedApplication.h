#pragma once

#include <QApplication>

// The last line of defence: an exception that escapes a handler is shown in the error box instead of
// reaching Qt, which would end the program.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
