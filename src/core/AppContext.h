#pragma once

#include <QObject>
#include <QString>

class Connection;

// The monthly screens the month chooser leads to.
enum class MonthlyScreen { None, Students, FeeItems, Collection, Absences };

// What every window reads about the running program: the one connection and the school year and month
// being worked on. Windows get it in their constructor, so each can be built without a main window.
class AppContext : public QObject {
    Q_OBJECT
public:
    explicit AppContext(Connection& connection, QObject* parent = nullptr);

    Connection& connection() const { return m_connection; }

    // The school year by its first calendar year (NAM_HOC.NAM); 0 when there is none.
    int schoolYear() const { return m_schoolYear; }
    void setSchoolYear(int year);
    // The month label "mm/yyyy" chosen last.
    QString month() const { return m_month; }
    void setMonth(const QString& month) { m_month = month; }

    // The next identifier from GEN_ID.
    qint64 newId() const;

signals:
    void schoolYearChanged(int year);

private:
    Connection& m_connection;
    int m_schoolYear = 0;
    QString m_month;
};
