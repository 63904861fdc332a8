#include "ReadOnlyTable.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

QTableWidget* makeReadOnlyTable(QWidget* parent, const char* objectName, const char* const* captions,
                                const int* widths, int count) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(QLatin1String(objectName));
    table->setColumnCount(count);
    QStringList headers;
    for (int i = 0; i < count; ++i)
        headers << QString::fromUtf8(captions[i]);
    table->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < count; ++i)
        table->setColumnWidth(i, widths[i]);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(22);
    return table;
}

QTableWidgetItem* readOnlyCell(const QString& text, bool amount) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (amount)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}
