#pragma once

#include "core/AppContext.h"
#include "core/overview/MonthOverview.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class MonthFiguresWorker;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class ShareBar;

// The month at a glance, in the main window's free area: the school's figures for the month, each class
// by grade with its share collected and status, and the steps still to do, each opening its window.
// Switching the school year or the month here makes it the one the program works on.
class MonthOverviewPanel : public QWidget {
    Q_OBJECT
public:
    // The class table's columns.
    enum Column { Name, Students, Due, ToPay, Paid, Owed, Share, Status, ColumnCount };

    explicit MonthOverviewPanel(AppContext& context, QWidget* parent = nullptr);

    // Reads the month again: the context's school year, and its month when it is one of that year's,
    // else the latest month with data. A failure to read is said in the panel, not in a box: nothing was
    // asked of it.
    void refresh();
    const overview::MonthOverview& shown() const { return m_overview; }
    // What works out the month figures in the background (none without a database).
    MonthFiguresWorker* figuresWorker() const { return m_worker; }

private:
    // The constructor's parts, in order.
    void createLayout();
    void createFigures();
    void createClassTable();
    void connectSignals();

    void chooseSchoolYear();
    void chooseMonth();
    QString monthToShow();
    void showOverview();
    void showSchoolFigures();
    void showClasses();
    void showSteps();
    QString stepText(const overview::PendingStep& step) const;
    void openStep(const overview::PendingStep& step);
    void openPayments(qint64 classId);
    // Runs a window opened from here, then shows what it changed.
    void openAndRefresh(const std::function<void()>& open);

    AppContext& m_context;
    overview::MonthOverview m_overview;
    QComboBox* m_yearCombo = nullptr;
    QComboBox* m_monthCombo = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_notice = nullptr;   // a failure to read
    QWidget* m_summing = nullptr; // "adding up earlier months" with its progress bar
    QProgressBar* m_summingBar = nullptr;
    MonthFiguresWorker* m_worker = nullptr;
    bool m_summingNow = false; // the figures wait for the background
    QWidget* m_figures = nullptr;
    QLabel* m_students = nullptr;
    QLabel* m_broughtForward = nullptr;
    QLabel* m_due = nullptr;
    QLabel* m_givenBack = nullptr;
    QLabel* m_toPay = nullptr;
    QLabel* m_paid = nullptr;
    QLabel* m_owed = nullptr;
    ShareBar* m_schoolShare = nullptr;
    QTreeWidget* m_classes = nullptr;
    QLabel* m_stepsTitle = nullptr;
    QVBoxLayout* m_steps = nullptr;
    bool m_filling = false; // combos being filled: their signals do nothing
};
