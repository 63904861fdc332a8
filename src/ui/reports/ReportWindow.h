#pragma once

#include "core/AppContext.h"
#include "core/payments/Debtors.h"
#include "core/reports/ReportData.h"
#include "ui/framework/BaseWindows.h"
#include "ui/reports/ReportDocument.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QPushButton;

// The reports of "Báo biểu" that the report window prints.
enum class ReportKind {
    FeeItemList,
    ClassCollectionList,
    FeeStatistics,
    AbsenceStatistics,
    CashierDay,
    Debtors,
    BankTransfers
};

// Chooses the month (and for the class list, the absences and the debtors, a class, a grade or the whole
// school; for the cashier's list the days instead of a month; for the bank's list the days or one statement
// read in) and previews, prints or exports the report as
// PDF or Excel. The debtors' list also gives each family's message, copied or as a CSV file.
class ReportWindow : public BaseDialog {
    Q_OBJECT
public:
    ReportWindow(AppContext& context, ReportKind kind, QWidget* parent = nullptr);

    // Asks where to save an export; an empty answer cancels. Tests answer in place of the file dialog.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& suggested, const QString& filter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The report for what is chosen now, read from the database afresh.
    ReportDocument document() const;

protected:
    void onShow() override;

private:
    enum class Scope { Class, Grade, School };

    void loadChoices();
    void reloadClassesOfGrade();
    void followScope();
    ReportScope chosenScope() const;
    QString suggestedFileName(const QString& suffix) const;
    bool scopeIsComplete();

    void preview();
    void print();
    void saveAsPdf();
    void saveAsExcel();
    // The debtors' list only.
    DebtorsReport debtors() const;
    void copyMessages();
    void saveMessagesAsCsv();
    bool thresholdIsValid();

    AppContext& m_context;
    ReportKind m_kind;
    FileChooser m_chooseFile;
    QComboBox* m_monthCombo;
    QComboBox* m_gradeCombo = nullptr;
    QComboBox* m_classCombo = nullptr;
    QRadioButton* m_classScope = nullptr;
    QRadioButton* m_gradeScope = nullptr;
    QRadioButton* m_schoolScope = nullptr;
    QDateEdit* m_firstDay = nullptr;
    QDateEdit* m_lastDay = nullptr;
    QComboBox* m_statementCombo = nullptr; // the bank's list: one statement, or the days
    QLineEdit* m_thresholdEdit = nullptr;
    QVector<ClassInfo> m_classes; // of the school year, all grades
};

// Opens the report window for kind, modally, and frees it when it closes.
void openReport(AppContext& context, ReportKind kind, QWidget* parent = nullptr);
