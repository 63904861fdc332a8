#pragma once

#include <QMainWindow>

class AppContext;
class MonthOverviewPanel;
class QAction;
enum class MonthlyScreen;

// The main window: the menu, a caption naming the current school year, and the month at a glance in the
// free area.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Whether the window reports a database it cannot open: not when the start-up has told the user.
    enum class OpenFailure { Report, AlreadyReported };
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr,
                        OpenFailure openFailure = OpenFailure::Report);

    // The menu entry with this caption (for the tests and the screenshots).
    QAction* menuAction(const QString& caption) const;
    MonthOverviewPanel* overview() const { return m_overview; }
    // Shows the window as it was last closed, or maximised the first time.
    void showAtStart();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    // Menu entries the signed-in user's role may not use are off, with why as their tooltip.
    void limitToRole();
    // Takes the newest school year as the current one.
    void chooseNewestSchoolYear();
    void showSchoolYearInCaption(int year);
    void openMonthChooser(MonthlyScreen screen);

    AppContext& m_context;
    MonthOverviewPanel* m_overview = nullptr;
};
