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

DataSet* DataBrowser::DataSet_() const {
    return m_dataSet;
}
void DataBrowser::setDataSet(DataSet* ds) {
    m_dataSet = ds;
}

bool DataBrowser::Execute() {
    DataSet* ds = m_dataSet;
    if (!ds)
        throw InvalidDataSetError(QStringLiteral("Chưa gán Dataset"));
    if (!ds->active())
        ds->open();
    auto form = std::make_unique<DataBrowserWindow>(ModalWindow::mainWindow());
    form->Src->setDataSet(ds);
    form->setWindowTitle(FormCapTion);
    form->buildColumns();
    if (FormMax)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    if (onShown) {
        DataBrowserWindow* f = form.get();
        auto shown = onShown;
        QTimer::singleShot(0, f, [f, shown] { shown(f); });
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
    Src = new DataSource(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    filterRow = new QWidget(this);
    filterRow->setObjectName(QStringLiteral("filterRow"));
    root->addWidget(filterRow);
    Grd = new DbGrid(this);
    Grd->setObjectName(QStringLiteral("Grd"));
    Grd->setDataSource(Src);
    // Rows grow to show wrapped cell text whole.
    Grd->setWordWrap(true);
    Grd->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    root->addWidget(Grd, 1);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(41);
    root->addWidget(Panel1);
    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch(1);
    Panel2 = new QWidget(Panel1);
    Panel2->setFixedWidth(235);
    strip->addWidget(Panel2);
    cxButton1 = new QPushButton(QStringLiteral("&Quay ra"), Panel2);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setGeometry(149, 6, 81, 31);
    QFont bf = cxButton1->font();
    bf.setPixelSize(12);
    cxButton1->setFont(bf);
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });

    connect(Grd->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFilters(); });
    connect(Grd->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { placeFilters(); });
    connect(Grd->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFilters(); });
}

void DataBrowserWindow::cxButton1Click() {
    done(QDialog::Accepted);
}

void DataBrowserWindow::buildColumns() {
    Grd->clearColumns();
    qDeleteAll(m_filters);
    m_filters.clear();
    DataSet* ds = Src->dataSet();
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
        Grd->addColumn(c);
        auto* edit = new QLineEdit(filterRow);
        edit->setObjectName(QStringLiteral("filter") + fi.name);
        edit->setPlaceholderText(QStringLiteral("…"));
        connect(edit, &QLineEdit::textChanged, this, [this] { applyFilter(); });
        m_filters << edit;
    }
    filterRow->setFixedHeight(fontMetrics().height() + 10);
    placeFilters();
}

QLineEdit* DataBrowserWindow::filterEdit(int column) const {
    return m_filters.value(column);
}

void DataBrowserWindow::placeFilters() {
    const QHeaderView* h = Grd->horizontalHeader();
    const int offset = Grd->verticalHeader()->width() + Grd->frameWidth();
    for (int i = 0; i < m_filters.size(); ++i) {
        QLineEdit* e = m_filters[i];
        if (h->isSectionHidden(i)) {
            e->hide();
            continue;
        }
        e->setGeometry(offset + h->sectionViewportPosition(i), 2, h->sectionSize(i), filterRow->height() - 4);
        e->show();
    }
}

void DataBrowserWindow::applyFilter() {
    DataSet* ds = Src->dataSet();
    if (!ds || !ds->active())
        return;
    for (int row = 0; row < ds->recordCount(); ++row) {
        bool match = true;
        for (int c = 0; c < m_filters.size() && match; ++c) {
            const QString wanted = m_filters[c]->text().trimmed();
            if (wanted.isEmpty())
                continue;
            const int f = ds->fieldIndex(Grd->column(c).field);
            const QString shown = DbGrid::displayText(ds->valueAt(row, f), Grd->column(c).kind);
            match = shown.contains(wanted.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
        }
        Grd->setRowHidden(row, !match);
    }
}

void DataBrowserWindow::FormShow() {
    Grd->setHeaderAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Look, scroll and filter only.
    Grd->setEditing(false);
    Grd->setPasteEnabled(false);
}

void DataBrowserWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        guarded(this, [this] { FormShow(); });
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
