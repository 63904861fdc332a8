#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/DbError.h"

class DataSet;
class DataSource;
class DbGrid;
class QLineEdit;
class QPushButton;

class InvalidDataSetError : public AppError {
public:
    using AppError::AppError;
};

// Shows any data set read-only in a window; Execute() is true when left with "&Quay ra".
class DataBrowser : public QObject {
    Q_OBJECT
public:
    explicit DataBrowser(QObject* parent = nullptr) : QObject(parent) {}
    DataSet* DataSet_() const;
    void setDataSet(DataSet* ds);
    QString FormCapTion;
    bool FormMax = false;
    bool Execute();
    // Called with the window once it is up (tests and callers that want to look at it).
    std::function<void(class DataBrowserWindow*)> onShown;

private:
    QPointer<DataSet> m_dataSet;
};

// The browser's window: a read-only grid with a filter row above it.
class DataBrowserWindow : public QDialog {
    Q_OBJECT
public:
    explicit DataBrowserWindow(QWidget* parent = nullptr);

    QWidget* Panel1;        // bottom strip, 41 px
    QWidget* Panel2;        // 235 px, right-aligned
    QPushButton* cxButton1; // "&Quay ra"
    DbGrid* Grd;            // also the view GrdDBTableView1
    DataSource* Src;
    QWidget* filterRow; // one filter box per column, above the data

    void cxButton1Click();
    // Builds one column per field of the data set behind Src (and its filter box).
    void buildColumns();
    QLineEdit* filterEdit(int column) const;
    // Shows only the rows whose every filtered column contains its filter text (case and accents kept).
    void applyFilter();

protected:
    void FormShow();
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Escape does not close the browser

private:
    void placeFilters();
    QList<QLineEdit*> m_filters;
};
