#include "DataBrowser.h"

#include "BaseWindows.h"
#include "DbGrid.h"
#include "Messages.h"
#include "core/DataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

DataSet* DataBrowser::dataSet() const {
    return m_dataSet;
}
void DataBrowser::setDataSet(DataSet* ds) {
    m_dataSet = ds;
}

bool DataBrowser::exec() {
    DataSet* ds = m_dataSet;
    if (!ds)
        throw InvalidDataSetError(QStringLiteral("Chưa gán Dataset"));
    if (!ds->active())
        ds->open();
    auto form = std::make_unique<DataBrowserWindow>(ModalWindow::mainWindow());
    form->source()->setDataSet(ds);
    form->setWindowTitle(m_title);
    form->buildColumns();
    if (m_maximized)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    if (m_shown) {
        DataBrowserWindow* f = form.get();
        QTimer::singleShot(0, f, [f, shown = m_shown] { shown(f); });
    }
    return form->exec() == QDialog::Accepted;
}

DataBrowserWindow::DataBrowserWindow(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    resize(724, 552);
    m_source = new DataSource(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_filterRow = new QWidget(this);
    m_filterRow->setObjectName(QStringLiteral("filterRow"));
    root->addWidget(m_filterRow);
    m_grid = new DbGrid(this);
    m_grid->setObjectName(QStringLiteral("Grd"));
    m_grid->setDataSource(m_source);
    // Rows grow to show wrapped cell text whole.
    m_grid->setWordWrap(true);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    root->addWidget(m_grid, 1);

    m_buttonStrip = new QWidget(this);
    m_buttonStrip->setObjectName(QStringLiteral("Panel1"));
    m_buttonStrip->setFixedHeight(41);
    root->addWidget(m_buttonStrip);
    auto* strip = new QHBoxLayout(m_buttonStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch(1);
    m_buttonPanel = new QWidget(m_buttonStrip);
    m_buttonPanel->setObjectName(QStringLiteral("Panel2"));
    m_buttonPanel->setFixedWidth(235);
    strip->addWidget(m_buttonPanel);
    m_backButton = new QPushButton(QStringLiteral("&Quay ra"), m_buttonPanel);
    m_backButton->setObjectName(QStringLiteral("cxButton1"));
    m_backButton->setGeometry(149, 6, 81, 31);
    QFont bf = m_backButton->font();
    bf.setPixelSize(12);
    m_backButton->setFont(bf);
    connect(m_backButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFilters(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { placeFilters(); });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFilters(); });
}

void DataBrowserWindow::buildColumns() {
    m_grid->clearColumns();
    qDeleteAll(m_filters);
    m_filters.clear();
    DataSet* ds = m_source->dataSet();
    if (!ds)
        return;
    for (const FieldInfo& fi : ds->fields()) {
        DbColumn c;
        c.field = fi.name;
        c.caption = fi.name;
        c.name = QStringLiteral("GrdDBTableView1") + fi.name;
        switch (fi.kind) {
        case FieldInfo::Integer:
        case FieldInfo::Float:
            c.kind = DbColumn::Number;
            break;
        case FieldInfo::Date:
        case FieldInfo::DateTime:
            c.kind = DbColumn::Date;
            break;
        default:
            c.kind = DbColumn::Text;
            c.width = qBound(60, fi.length * 7, 220);
            break;
        }
        m_grid->addColumn(c);
        auto* edit = new QLineEdit(m_filterRow);
        edit->setObjectName(QStringLiteral("filter") + fi.name);
        edit->setPlaceholderText(QStringLiteral("…"));
        connect(edit, &QLineEdit::textChanged, this, [this] { applyFilter(); });
        m_filters << edit;
    }
    m_filterRow->setFixedHeight(fontMetrics().height() + 10);
    placeFilters();
}

QLineEdit* DataBrowserWindow::filterEdit(int column) const {
    return m_filters.value(column);
}

void DataBrowserWindow::placeFilters() {
    const QHeaderView* h = m_grid->horizontalHeader();
    const int offset = m_grid->verticalHeader()->width() + m_grid->frameWidth();
    for (int i = 0; i < m_filters.size(); ++i) {
        QLineEdit* e = m_filters[i];
        if (h->isSectionHidden(i)) {
            e->hide();
            continue;
        }
        e->setGeometry(offset + h->sectionViewportPosition(i), 2, h->sectionSize(i),
                       m_filterRow->height() - 4);
        e->show();
    }
}

void DataBrowserWindow::applyFilter() {
    DataSet* ds = m_source->dataSet();
    if (!ds || !ds->active())
        return;
    for (int row = 0; row < ds->recordCount(); ++row) {
        bool match = true;
        for (int c = 0; c < m_filters.size() && match; ++c) {
            const QString wanted = m_filters[c]->text().trimmed();
            if (wanted.isEmpty())
                continue;
            const int f = ds->fieldIndex(m_grid->column(c).field);
            const QString shown = DbGrid::displayText(ds->valueAt(row, f), m_grid->column(c).kind);
            match = shown.contains(wanted.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
        }
        m_grid->setRowHidden(row, !match);
    }
}

void DataBrowserWindow::makeGridReadOnly() {
    m_grid->setHeaderAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Look, scroll and filter only.
    m_grid->setEditing(false);
    m_grid->setPasteEnabled(false);
}

void DataBrowserWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        guarded(this, [this] { makeGridReadOnly(); });
        placeFilters();
    }
}

void DataBrowserWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
