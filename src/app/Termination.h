#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the program on SIGTERM, SIGHUP or SIGINT (a logout, a shutdown, a closed terminal, Ctrl+C) the
// way the close box does: the event loops stop, the windows close, and main() returns, so the database
// is detached by its owner as on any other exit. Nothing is saved that was not saved: a question a
// window would ask on closing is answered as if the box were closed, and pending edits roll back.
//
// The handler only writes to a pipe; the rest runs from the event loop, in the main thread. The client
// library's own handler for SIGINT/SIGTERM (installed on its first call) stays in place but is told no
// (Connection::leaveSignalsToProgram), so the engine is never shut down from under the attachment.
class Termination : public QObject {
public:
    // After the QApplication and before the first connection is opened.
    explicit Termination(QObject* parent = nullptr);
    ~Termination() override;

    // A signal was handled: whatever start-up still does, the program must not enter its main loop.
    bool requested() const { return m_requested; }

private:
    void end();

    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
};
