#include "GradeClassSelector.h"

#include "DbWidgets.h"
#include "Messages.h"
#include "core/DataSet.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>

namespace {

const QString kId = QStringLiteral("ID");

void nameIfGiven(QObject* part, const QString& name) {
    if (!name.isEmpty())
        part->setObjectName(name);
}

// The rows of a list the window read, shaped as the statements' rows are: ID, then the name.
QueryResult listRows(const QString& nameField, const QVector<std::pair<qint64, QString>>& entries) {
    QueryResult r;
    r.fields = {FieldInfo{kId, {}, {}, FieldInfo::Integer}, FieldInfo{nameField, {}, {}, FieldInfo::Text}};
    for (const auto& [id, name] : entries)
        r.rows << Row{QVariant(id), QVariant(name)};
    return r;
}

QVariant currentId(const DataSet* ds) {
    return ds->active() && !ds->isEmpty() ? ds->value(kId) : QVariant();
}

} // namespace

GradeClassSelector::GradeClassSelector(const Names& names, const Captions& captions, Arrangement arrangement,
                                       QWidget* parent)
    : QWidget(parent) {
    m_gradeLevels = new DataSet(nullptr, this);
    m_gradeLevels->setReadOnly(true);
    m_classes = new DataSet(nullptr, this);
    m_classes->setReadOnly(true);
    m_gradeSource = new DataSource(m_gradeLevels, this);
    m_classSource = new DataSource(m_classes, this);

    auto* gradeLabel = new QLabel(captions.grade, this);
    m_gradeCombo = new DbLookupCombo(this);
    m_gradeCombo->bindList(m_gradeSource, QStringLiteral("KHOI"));
    gradeLabel->setBuddy(m_gradeCombo);
    auto* classLabel = new QLabel(captions.schoolClass, this);
    m_classCombo = new DbLookupCombo(this);
    m_classCombo->bindList(m_classSource, QStringLiteral("LOP"));
    classLabel->setBuddy(m_classCombo);

    nameIfGiven(m_gradeLevels, names.gradeLevels);
    nameIfGiven(m_classes, names.classes);
    nameIfGiven(m_gradeSource, names.gradeSource);
    nameIfGiven(m_classSource, names.classSource);
    nameIfGiven(m_gradeCombo, names.gradeCombo);
    nameIfGiven(m_classCombo, names.classCombo);
    nameIfGiven(gradeLabel, names.gradeLabel);
    nameIfGiven(classLabel, names.classLabel);

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    if (arrangement == Arrangement::InRow) {
        m_grid->addWidget(gradeLabel, 0, 0);
        m_grid->addWidget(m_gradeCombo, 0, 1);
        m_grid->addWidget(classLabel, 0, 2);
        m_grid->addWidget(m_classCombo, 0, 3);
        m_grid->setColumnStretch(1, 1);
        m_grid->setColumnStretch(3, 1);
    } else {
        m_grid->addWidget(gradeLabel, 0, 0);
        m_grid->addWidget(m_gradeCombo, 0, 1);
        m_grid->addWidget(classLabel, 1, 0);
        m_grid->addWidget(m_classCombo, 1, 1);
        m_grid->setColumnStretch(1, 1);
    }
    setTabOrder(m_gradeCombo, m_classCombo);

    connectRowChange(m_gradeSource, this, [this] { reloadClassesOfGrade(); });
    // Closing the list on the way to the next grade level's classes is no choice of a class.
    connectRowChange(m_classSource, this, [this] {
        if (m_classes->active())
            emit classChanged();
    });
}

GradeClassSelector::~GradeClassSelector() {
    // The data sets go before the boxes bound to them; nothing may react on the way out.
    m_gradeSource->disconnect(this);
    m_classSource->disconnect(this);
}

void GradeClassSelector::setQueries(Connection* con, const QString& gradeLevelsSql, const QString& classesSql,
                                    int schoolYear) {
    m_gradeLevels->setConnection(con);
    m_gradeLevels->setSQL(gradeLevelsSql);
    m_classes->setConnection(con);
    m_classes->setSQL(classesSql);
    m_schoolYear = schoolYear;
}

void GradeClassSelector::setClasses(const QVector<SchoolClass>& classes) {
    m_list = classes;
    m_gradeLevels->setRowSource(
        [this] {
            QVector<std::pair<qint64, QString>> grades;
            for (const SchoolClass& c : std::as_const(m_list))
                if (std::none_of(grades.cbegin(), grades.cend(),
                                 [&c](const auto& g) { return g.first == c.gradeId; }))
                    grades.push_back({c.gradeId, c.gradeName});
            return listRows(QStringLiteral("KHOI"), grades);
        },
        nullptr);
    m_classes->setRowSource(
        [this] {
            const QVariant grade = m_classes->param(QStringLiteral("pID"));
            QVector<std::pair<qint64, QString>> ofGrade;
            for (const SchoolClass& c : std::as_const(m_list))
                if (!grade.isNull() && c.gradeId == grade.toLongLong())
                    ofGrade.push_back({c.id, c.name});
            return listRows(QStringLiteral("LOP"), ofGrade);
        },
        nullptr);
}

void GradeClassSelector::reload() {
    m_gradeLevels->close();
    m_gradeLevels->open();
    if (m_gradeCombo->count() > 0)
        m_gradeCombo->setCurrentIndex(0);
}

void GradeClassSelector::reloadClassesOfGrade() {
    if (!m_gradeLevels->active())
        return;
    m_classes->close();
    m_classes->setParam(QStringLiteral("pID"), currentId(m_gradeLevels));
    m_classes->setParam(QStringLiteral("pnam"), m_schoolYear);
    m_classes->open();
    if (!m_classes->isEmpty() && m_classCombo->currentIndex() != 0)
        m_classCombo->setCurrentIndex(0);
}

void GradeClassSelector::choose(qint64 gradeId, qint64 classId) {
    // Each choice brings the next list with it: the grade level's classes, then the class's rows.
    if (currentId(m_gradeLevels).toLongLong() != gradeId)
        m_gradeLevels->locate(kId, gradeId);
    if (currentId(m_classes).toLongLong() != classId)
        m_classes->locate(kId, classId);
}

QVariant GradeClassSelector::classId() const {
    return currentId(m_classes);
}
