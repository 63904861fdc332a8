#pragma once

// The grid's state, shared by the grid, its model and its delegate (not part of the grid's API).

#include "DbGrid.h"
#include "DbGridDelegate.h"
#include "DbGridModel.h"
#include "core/DataSet.h"

#include <QPointer>

struct DbGrid::Impl {
    QPointer<DataSource> source;
    QPointer<DataSet> ds;
    QList<QMetaObject::Connection> sourceLinks, dsLinks;
    QVector<DbColumn> cols;
    bool editing = true;
    bool alwaysEditor = true;
    bool pasteEnabled = false;
    bool syncing = false;
    int lastColumn = -1;
    int resets = 0; // model rebuilds so far
    // The cell a mouse press went to, and the rebuild count then.
    int pressRow = -1, pressColumn = -1, pressResets = 0;
    QString emptyText = QStringLiteral("<Không có dữ liệu>");
    PasteHandler paste;
    DbGridModel* model = nullptr;
    DbGridDelegate* delegate = nullptr;
};
