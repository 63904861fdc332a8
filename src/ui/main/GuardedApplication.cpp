#include "GuardedApplication.h"

#include "ui/framework/Messages.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded(nullptr, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
