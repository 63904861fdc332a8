/*
 * Catalogue window with the grade levels in the base grid along the top and the classes of the
 * current grade level in a second grid below, the two split vertically. The class data set first
 * lists every class of the school year. Each data change reported by the grade source then reopens
 * it on the current grade's classes, and m_filtered with m_listedGrade skips reopening for a grade
 * already listed. The navigator's insert and edit open ClassDialog on the class data set. Delete
 * refuses a class that has students, and post refreshes the list. Hooks give each new class an ID,
 * the school year and the grade level; after a post they remove empty classes and relist, keeping
 * the posted class current.
 */
#include "ClassCatalogue.h"

#include "ClassDialog.h"
#include "DeletionGuard.h"
#include "core/AppContext.h"
#include "core/DataSet.h"
#include "core/SqlText.h"
#include "core/catalogues/CatalogueSql.h"
#include "core/catalogues/CatalogueUse.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"

#include <QLayout>
#include <QSplitter>

ClassCatalogue::ClassCatalogue(AppContext& context, QWidget* parent)
    : CatalogueWindow(parent), m_context(context) {
    setObjectName(QStringLiteral("TLophocF"));
    setWindowTitle(QStringLiteral("Khai báo lớp học"));

    m_gradeLevels = new DataSet(&m_context.connection(), this);
    m_gradeLevels->setObjectName(QStringLiteral("qKHOI_LOP"));
    m_gradeLevels->setSQL(sqlText(catalogues::kGradeLevelList));
    m_gradeLevels->setReadOnly(true);
    m_gradeSource = new DataSource(m_gradeLevels, this);
    m_gradeSource->setObjectName(QStringLiteral("ds"));

    m_classes = new DataSet(&m_context.connection(), this);
    m_classes->setObjectName(QStringLiteral("qLOP_HOC"));
    m_classes->setSQL(sqlText(catalogues::kAllClassesList));
    m_classes->setHook(DataSet::Hook::AfterInsert, [this](DataSet& d) { fillNewClass(d); });
    m_classes->setHook(DataSet::Hook::AfterPost, [this](DataSet& d) { removeEmptyAndReload(d); });
    // source() is the base window's data source, so the navigator bar now works on the classes.
    source()->setDataSet(m_classes);

    // The base grid becomes the grade list along the top; the class grid takes the rest above the bar.
    grid()->setDataSource(m_gradeSource);
    grid()->setEditing(false);
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn1"), QStringLiteral("STT"), QStringLiteral("STT"),
                       86, DbColumn::Number, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn2"), QStringLiteral("KHOI"),
                       QStringLiteral("Tên Khối lớp"), 503, DbColumn::Text, false});

    m_classGrid = new DbGrid;
    m_classGrid->setObjectName(QStringLiteral("cxGrid1"));
    m_classGrid->setDataSource(source());
    m_classGrid->setEditing(false);
    m_classGrid->setEmptyText(QStringLiteral("<Không có dữ liệu>"));
    m_classGrid->addColumn({QStringLiteral("cxGridDBColumn1"), QStringLiteral("PHONG_HOC"),
                            QStringLiteral("Phòng học"), 88, DbColumn::Text, false});
    m_classGrid->addColumn({QStringLiteral("cxGridDBColumn2"), QStringLiteral("LOP"),
                            QStringLiteral("Tên lớp"), 499, DbColumn::Text, false});

    QWidget* host = grid()->parentWidget();
    m_splitter = new QSplitter(Qt::Vertical, host);
    m_splitter->setChildrenCollapsible(false);
    if (host && host->layout())
        delete host->layout()->replaceWidget(grid(), m_splitter);
    m_splitter->addWidget(grid());
    m_splitter->addWidget(m_classGrid);
    // Initial heights: 170 for the grade levels and 260 for the classes.
    m_splitter->setSizes({170, 260});
    setTabOrder(grid(), m_classGrid);

    navigator()->setHandler(NavigatorButton::Insert, [this] { addClass(); });
    navigator()->setHandler(NavigatorButton::Edit, [this] { editClass(); });
    navigator()->setHandler(NavigatorButton::Post, [this] { reloadClasses(); });
    navigator()->setHandler(NavigatorButton::Delete, [this] { deleteClass(); });
    // A signal must not carry an exception back into Qt: the reload shows its own errors.
    connectGuarded(m_gradeSource, &DataSource::dataChange, this, [this] { followCurrentGradeLevel(); });

    guarded(this, [this] { finishCreation(); });
}

void ClassCatalogue::finishCreation() {
    CatalogueWindow::finishCreation();
    // Starts on every class of the school year; the grade-level moves below end on the first grade
    // level, and any change reported through m_gradeSource narrows the list through
    // followCurrentGradeLevel.
    m_classes->close();
    m_classes->setSQL(sqlText(catalogues::kAllClassesList));
    m_classes->setParam(QStringLiteral("pnam"), m_context.schoolYear());
    m_classes->open();
    m_gradeLevels->close();
    m_gradeLevels->open();
    m_gradeLevels->last();
    m_gradeLevels->first();
}

// Returns 0 when no grade level is current; that 0 is then used as the grade filter and as the
// grade level of a new class.
qint64 ClassCatalogue::currentGradeLevelId() const {
    if (!m_gradeLevels->active() || m_gradeLevels->isEmpty())
        return 0;
    return m_gradeLevels->value(QStringLiteral("ID")).toLongLong();
}

void ClassCatalogue::listClassesOfCurrentGrade(qint64 keepId) {
    const qint64 grade = currentGradeLevelId();
    // Reopening is skipped when this grade's classes are already open, so keepId is located only
    // when the list is actually reopened.
    if (m_filtered && grade == m_listedGrade && m_classes->active())
        return;
    m_classes->close();
    // Switches the query from all classes of the year to one grade level's classes.
    m_classes->setSQL(sqlText(catalogues::kClassesOfGradeList));
    m_classes->setParam(QStringLiteral("pID"), grade);
    m_classes->setParam(QStringLiteral("pnam"), m_context.schoolYear());
    m_classes->open();
    m_filtered = true;
    m_listedGrade = grade;
    // A keepId of 0 means there is no row to return to.
    if (keepId)
        m_classes->locate(QStringLiteral("ID"), keepId);
}

void ClassCatalogue::followCurrentGradeLevel() {
    if (!m_classes->active())
        return;
    if (m_classes->state() == DataSet::State::Insert) {
        // A class being added goes with the grade level now current; what was typed stays, and the
        // list follows once the class is saved.
        const qint64 grade = currentGradeLevelId();
        if (m_classes->value(QStringLiteral("ID_KHOI_LOP")).toLongLong() != grade)
            m_classes->setValue(QStringLiteral("ID_KHOI_LOP"), grade);
        return;
    }
    // The class list is about to be reopened for another grade level, so the edit is posted or
    // cancelled first.
    if (m_classes->state() == DataSet::State::Edit && currentGradeLevelId() != m_listedGrade) {
        // Leaving the grade level of a class being changed saves the change rather than dropping it.
        if (m_classes->isModified())
            m_classes->post();
        else
            m_classes->cancel();
    }
    listClassesOfCurrentGrade();
}

void ClassCatalogue::addClass() {
    ClassDialog dialog(m_context, *m_classes, *m_gradeLevels, ClassDialog::Purpose::Adding);
    // append fires the AfterInsert hook (fillNewClass), so the new row has its ID, year and grade
    // level before the dialog is shown.
    m_classes->append();
    dialog.exec();
}

void ClassCatalogue::editClass() {
    ClassDialog dialog(m_context, *m_classes, *m_gradeLevels, ClassDialog::Purpose::Changing);
    dialog.exec();
}

// A class with students is kept: their rows would be left without a class, and their sheet lines go.
void ClassCatalogue::deleteClass() {
    // Counts the students of the current class. No students gives an empty text; otherwise the
    // text names the count and the months, for example 12 students.
    const catalogues::ClassStudents use = catalogues::studentsOfClass(
        m_context.connection(), m_classes->value(QStringLiteral("ID")).toLongLong());
    deleteUnlessInUse(*navigator(), use.students == 0
                                        ? QString()
                                        : QStringLiteral("Lớp này có %1 học sinh trong %2, không xóa được!")
                                              .arg(use.students)
                                              .arg(monthsPhrase(use.months)));
}

void ClassCatalogue::reloadClasses() {
    m_classes->refresh();
}

void ClassCatalogue::fillNewClass(DataSet& classes) {
    // New classes belong to the current school year and the current grade level, which is 0 when
    // none is current.
    classes.setValue(QStringLiteral("ID"), m_context.newId());
    classes.setValue(QStringLiteral("NAM"), m_context.schoolYear());
    classes.setValue(QStringLiteral("ID_KHOI_LOP"), currentGradeLevelId());
}

void ClassCatalogue::removeEmptyAndReload(DataSet& classes) {
    // The ID is read before the reload, which can move the current row, and is passed on so a
    // reopened list returns to the posted class.
    const qint64 posted = classes.value(QStringLiteral("ID")).toLongLong();
    catalogues::removeEmptyClasses(m_context.connection(), m_context.schoolYear());
    classes.refresh();
    listClassesOfCurrentGrade(posted);
}
