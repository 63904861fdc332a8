#pragma once

#include "core/bank/StatementFile.h"
#include "ui/framework/BaseWindows.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTableWidget;

// "Chọn cột sao kê": the first rows of a statement whose columns were not recognised, and which column holds
// the date, the money in, the description and the rest; kept for the bank's next files.
class ColumnMappingDialog : public BaseDialog {
    Q_OBJECT
public:
    ColumnMappingDialog(const QString& path, const QString& bankShortName, QWidget* parent = nullptr);

    bank::ColumnMapping mapping() const;

private:
    enum Choice { Date, Credit, Debit, Memo, Reference, Remitter, ChoiceCount };

    // The column choices take the captions of the row chosen as header.
    void showCaptionsOfHeaderRow();
    void showMapping(const bank::ColumnMapping& mapping);
    void useMapping();

    QString m_bankShortName;
    std::vector<QStringList> m_rows;
    int m_columnCount = 0;
    QTableWidget* m_preview = nullptr;
    QSpinBox* m_headerRow = nullptr;
    std::array<QComboBox*, ChoiceCount> m_choices{};
    QCheckBox* m_signedAmount = nullptr;
};

namespace ui {
// Asks how a statement's columns map, starting from what was remembered for the bank; the mapping, remembered
// for that bank, or nullopt when the user gave up. Throws bank::StatementFileError when the file cannot be
// read.
std::optional<bank::ColumnMapping> askColumnMapping(QWidget* parent, const QString& path,
                                                    const QString& bankShortName);
} // namespace ui
