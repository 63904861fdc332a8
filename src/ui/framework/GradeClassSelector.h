#pragma once

#include <QVariant>
#include <QVector>
#include <QWidget>

class Connection;
class DataSet;
class DataSource;
class DbLookupCombo;
class QGridLayout;

// The grade level box and the class box, each with its label: choosing a grade level lists its classes and
// shows the first. classChanged() tells the window that another class, or none, is shown.
class GradeClassSelector : public QWidget {
    Q_OBJECT
public:
    // The parts' objectNames: the older program's, which tests and docs/names.md go by; an empty name leaves
    // a part unnamed.
    struct Names {
        QString gradeLevels = QStringLiteral("qKHOI_LOP"), classes = QStringLiteral("qLOP_HOC");
        QString gradeSource = QStringLiteral("dsKHOI_LOP"), classSource = QStringLiteral("dsLOP_HOC");
        QString gradeCombo = QStringLiteral("cbKHOI_LOP"), classCombo = QStringLiteral("cbLOP_HOC");
        QString gradeLabel = {}, classLabel = {};
    };
    struct Captions {
        QString grade = QStringLiteral("Thuộc Khối"), schoolClass = QStringLiteral("Thuộc Lớp");
    };
    // Side by side on one row, or the class box under the grade level box.
    enum class Arrangement { InRow, Stacked };

    GradeClassSelector(const Names& names, const Captions& captions, Arrangement arrangement,
                       QWidget* parent = nullptr);
    ~GradeClassSelector() override;

    // Rows read by statements: the grade levels (ID and KHOI), and the classes (ID and LOP) of grade level
    // :pID in school year :pnam.
    void setQueries(Connection* con, const QString& gradeLevelsSql, const QString& classesSql,
                    int schoolYear);
    // Rows the window read itself; the grade levels are those of the classes, in the classes' order.
    struct SchoolClass {
        qint64 id = 0;
        QString name;
        qint64 gradeId = 0;
        QString gradeName;
    };
    void setClasses(const QVector<SchoolClass>& classes);
    // Any list whose entries have those four members (the payments' classes of a school year).
    template <class Classes> void setClasses(const Classes& classes) {
        QVector<SchoolClass> listed;
        listed.reserve(classes.size());
        for (const auto& c : classes)
            listed.push_back({c.id, c.name, c.gradeId, c.gradeName});
        setClasses(listed);
    }

    // Reads the grade levels again and shows the first one with its first class.
    void reload();
    // Shows a class of a grade level; a grade level or class not listed leaves the choice as it is.
    void choose(qint64 gradeId, qint64 classId);

    // The class shown: its ID, or an invalid value when there is none.
    QVariant classId() const;
    DataSet* gradeLevels() const { return m_gradeLevels; }
    DataSet* classes() const { return m_classes; }
    DbLookupCombo* gradeCombo() const { return m_gradeCombo; }
    DbLookupCombo* classCombo() const { return m_classCombo; }
    // The selector's own grid (labels in column 0, or 0 and 2): for the window's spacing.
    QGridLayout* grid() const { return m_grid; }

signals:
    void classChanged();

private:
    void reloadClassesOfGrade();

    DataSet* m_gradeLevels;
    DataSet* m_classes;
    DataSource* m_gradeSource;
    DataSource* m_classSource;
    DbLookupCombo* m_gradeCombo;
    DbLookupCombo* m_classCombo;
    QGridLayout* m_grid;
    int m_schoolYear = 0;
    bool m_listed = false; // rows from setClasses() rather than statements
    QVector<SchoolClass> m_list;
};
