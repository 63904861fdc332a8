#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class Connection;
class QThread;

// Works out the month figures missing or out of date (see sumFiguresStep) on a thread of its own, with a
// connection of its own (an attachment serves the thread that made it), so that no window waits for a
// large backlog: a freshly upgraded or imported database, a correction of a whole school year. Each step
// commits on its own: stopped (the program closing), it leaves every step done and nothing half-written.
class MonthFiguresWorker : public QObject {
    Q_OBJECT
public:
    // Attaches to the database `like` is attached to, as the same user.
    explicit MonthFiguresWorker(const Connection& like, QObject* parent = nullptr);
    // Stops after the step under way and waits for it.
    ~MonthFiguresWorker() override;

    // Starts working when it is not at it already.
    void start();
    // Lets the step under way finish and stops; returns once the thread has ended.
    void stop();
    bool isRunning() const;

signals:
    // Steps done of those to do (both on the main thread); total grows when more is marked meanwhile.
    void progress(int done, int total);
    // Nothing is left, or it gave up for now (another workstation working the same figures out).
    void finished();

private:
    void run();

    QString m_database, m_user, m_password, m_clientLibrary;
    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_stop{false};
};
