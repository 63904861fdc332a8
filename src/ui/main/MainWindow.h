#pragma once

#include "core/DataSet.h"

#include <QMainWindow>

class QAction;

// The main window: menu, caption naming the current school year, and the application state.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Application state shared by the windows.
    int nam_pub = 0;
    QString thang_pub;
    int solieu_pub = 0;

    DataSet* q1;   // NAM_HOC row of the current school year
    DataSet* qGen; // draws identifiers

    // Draws the next identifier from GEN_ID through qGen.
    qint64 newId();
    // The menu entry with this caption (for the tests and the screenshots).
    QAction* menuAction(const QString& caption) const;

    void FormCreate();
    void q1AfterOpen(DataSet& ds);

    // Menu commands.
    void TaoNamClick();
    void ChonNamClick();
    void SoLieuClick(int solieu);
    void KhoiLopClick();
    void LopHocClick();
    void DMKTClick();

private:
    void buildMenu();
};

extern MainWindow* MainF;
