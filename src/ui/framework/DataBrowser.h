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

// Shows any data set read-only in a window; exec() is true when left with "&Quay ra".
class DataBrowser : public QObject {
    Q_OBJECT
public:
    explicit DataBrowser(QObject* parent = nullptr) : QObject(parent) {}
    DataSet* dataSet() const;
    void setDataSet(DataSet* ds);
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    bool maximized() const { return m_maximized; }
    void setMaximized(bool on) { m_maximized = on; }
    // Opens the data set if it is closed (it stays open) and shows it; throws InvalidDataSetError
    // without one.
    bool exec();
    // Called with the window once it is up (tests and callers that want to look at it).
    void setShownHandler(std::function<void(class DataBrowserWindow*)> handler) {
        m_shown = std::move(handler);
    }

private:
    QPointer<DataSet> m_dataSet;
    QString m_title;
    bool m_maximized = false;
    std::function<void(DataBrowserWindow*)> m_shown;
};

// The browser's window: a read-only grid with a filter row above it.
class DataBrowserWindow : public QDialog {
    Q_OBJECT
public:
    explicit DataBrowserWindow(QWidget* parent = nullptr);

    DbGrid* grid() const { return m_grid; } // objectName "Grd", also the view GrdDBTableView1
    DataSource* source() const { return m_source; }
    // Builds one column per field of the data set behind source() (and its filter box).
    void buildColumns();
    QLineEdit* filterEdit(int column) const;
    // Shows only the rows whose every filtered column contains its filter text (case and accents kept).
    void applyFilter();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Escape does not close the browser

private:
    void makeGridReadOnly();
    void placeFilters();
    QWidget* m_buttonStrip;    // bottom strip, 41 px
    QWidget* m_buttonPanel;    // 235 px, right-aligned
    QPushButton* m_backButton; // "&Quay ra"
    DbGrid* m_grid;
    DataSource* m_source;
    QWidget* m_filterRow; // one filter box per column, above the data
    QList<QLineEdit*> m_filters;
};
