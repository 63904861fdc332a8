#pragma once

#include "core/AppContext.h"
#include "core/StudentSearch.h"
#include "core/bank/Matching.h"
#include "core/bank/Transfers.h"
#include "ui/framework/BaseWindows.h"

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class StudentSearchField;

// "Nhập sao kê ngân hàng": the credit lines of a statement matched to students, in four groups with their
// totals; a student chosen by hand for a line left unmatched; the lines ticked recorded as transfers in one
// step ("Ghi nhận").
class StatementImportWindow : public BaseDialog {
    Q_OBJECT
public:
    enum Column { Chosen, Group, Row, Date, Amount, Remitter, Memo, Students, Note, ColumnCount };

    StatementImportWindow(AppContext& context, QWidget* parent = nullptr);

    // Reads the statement file the bank gave (the columns chosen by hand when its layout is not known) and
    // shows its lines; a file that cannot be read is named with the reason. False when nothing was read.
    bool openFile(const QString& path);
    // Matches the statement's lines against the school year's students and shows them.
    void setStatement(const bank::Statement& statement);
    const bank::StatementMatch& match() const { return m_match; }
    // The table's rows list the lines by group; the line shown on a row.
    int lineOfRow(int row) const { return m_order.value(row, -1); }
    int rowOfLine(int line) const { return int(m_order.indexOf(line)); }
    const bank::RecordedTransfers& lastRecorded() const { return m_recorded; }

protected:
    bool handleKey(QKeyEvent* event) override;

private:
    void chooseFile();
    void fillTable();
    void showTotals();
    void lineChosen(int row);
    void takeFoundStudent();
    void record();

    AppContext& m_context;
    bank::StatementMatch m_match;
    bank::RecordedTransfers m_recorded;
    QVector<int> m_order; // line index of each table row
    std::optional<StudentFound> m_found;
    QLabel* m_statementLabel = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_totalsLabel = nullptr;
    StudentSearchField* m_search = nullptr;
    QPushButton* m_assignButton = nullptr;
    bool m_filling = false;
};
