#pragma once

#include "core/AppContext.h"
#include "core/closing/Journal.h"
#include "ui/framework/BaseWindows.h"
#include "ui/reports/ReportDocument.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class JournalModel;

// "Nhật ký": the journal's entries chosen by days, user, kind and student code, listed and then previewed,
// printed or exported as PDF or Excel.
class JournalWindow : public BaseDialog {
    Q_OBJECT
public:
    explicit JournalWindow(AppContext& context, QWidget* parent = nullptr);

    // Asks where to save an export; an empty answer cancels. Tests answer in place of the file dialog.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& suggested, const QString& filter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The entries listed now, as they print.
    ReportDocument document() const;

protected:
    void onShow() override;

private:
    void buildWidgets();
    journal::Filter chosenFilter() const;
    void reloadEntries();
    void preview();
    void print();
    void saveAs(bool pdf);

    AppContext& m_context;
    FileChooser m_chooseFile;
    QDateEdit* m_fromEdit = nullptr;
    QDateEdit* m_toEdit = nullptr;
    QComboBox* m_userCombo = nullptr;
    QComboBox* m_kindCombo = nullptr;
    QLineEdit* m_codeEdit = nullptr;
    QLabel* m_countLabel = nullptr;
    QTableView* m_table = nullptr;
    JournalModel* m_model = nullptr;
    journal::Filter m_listed; // what the list shows was chosen with
};

// Opens the journal, modally, and frees it when it closes.
void openJournal(AppContext& context, QWidget* parent = nullptr);
