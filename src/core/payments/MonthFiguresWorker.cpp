#include "MonthFiguresWorker.h"

#include "Balances.h"
#include "core/Connection.h"
#include "core/DbError.h"

#include <QDebug>
#include <QThread>

namespace {
// Another workstation working out the same figures refuses a step now and then; after that many in a row
// this one leaves the rest to it.
constexpr int kRefusalsInARow = 20;
constexpr int kPauseAfterRefusalMs = 200;
} // namespace

MonthFiguresWorker::MonthFiguresWorker(const Connection& like, QObject* parent)
    : QObject(parent), m_database(like.database()), m_user(like.userName()), m_password(like.password()),
      m_clientLibrary(like.clientLibrary()) {}

MonthFiguresWorker::~MonthFiguresWorker() {
    stop();
}

bool MonthFiguresWorker::isRunning() const {
    return m_thread && m_thread->isRunning();
}

void MonthFiguresWorker::start() {
    if (isRunning() || m_database.isEmpty())
        return;
    // A thread that has said it finished may still be on its way out: let it end before its object goes.
    if (m_thread)
        m_thread->wait();
    m_stop = false;
    m_thread.reset(QThread::create([this] { run(); }));
    connect(m_thread.get(), &QThread::finished, this, &MonthFiguresWorker::finished);
    m_thread->start(QThread::LowPriority);
}

void MonthFiguresWorker::stop() {
    if (!m_thread)
        return;
    m_stop = true;
    m_thread->wait();
}

void MonthFiguresWorker::run() {
    try {
        Connection con;
        con.setDatabase(m_database);
        con.setUserName(m_user);
        con.setPassword(m_password);
        con.setClientLibrary(m_clientLibrary);
        con.open();
        int total = figuresBacklog(con).steps();
        int done = 0;
        int refusals = 0;
        QMetaObject::invokeMethod(
            this, [this, total] { emit progress(0, total); }, Qt::QueuedConnection);
        while (!m_stop) {
            try {
                if (!sumFiguresStep(con))
                    break;
                refusals = 0;
            } catch (const DbError& e) {
                if (++refusals >= kRefusalsInARow) {
                    qInfo().noquote() << "Month figures left to another workstation:" << e.message();
                    break;
                }
                QThread::msleep(kPauseAfterRefusalMs);
                continue;
            }
            if (++done >= total) // more was marked meanwhile
                total = done + figuresBacklog(con).steps();
            QMetaObject::invokeMethod(
                this, [this, done, total] { emit progress(done, total); }, Qt::QueuedConnection);
        }
        con.close();
    } catch (const AppError& e) {
        // Nothing was half-written (a step commits whole); the windows read from the lines meanwhile.
        qWarning().noquote() << "Month figures not worked out:" << e.message();
    }
}
