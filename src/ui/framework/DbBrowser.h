#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/DbError.h"

class DataSet;

class EInvalidDataset : public AppError {
public:
    using AppError::AppError;
};

// Shows any data set read-only in a window; Execute() is true when left with "&Quay ra".
class TDbBrowser : public QObject {
    Q_OBJECT
public:
    explicit TDbBrowser(QObject* parent = nullptr) : QObject(parent) {}
    DataSet* DataSet_() const;
    void setDataSet(DataSet* ds);
    QString FormCapTion;
    bool FormMax = false;
    bool Execute();

private:
    QPointer<DataSet> m_dataSet;
};
