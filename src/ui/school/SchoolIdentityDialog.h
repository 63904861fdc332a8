#pragma once

#include "core/school/SchoolIdentity.h"
#include "ui/framework/BaseWindows.h"

#include <array>

class AppContext;
class QComboBox;
class QLineEdit;

// "Thông tin đơn vị": the school's identity that the reports print, one line edit per field, and the bank
// account the payment notices' QR sends transfers to.
class SchoolIdentityDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit SchoolIdentityDialog(AppContext& context, QWidget* parent = nullptr);

    void finishCreation() override;

protected:
    // Quay ra, Escape and the title bar's button all come here: unsaved changes are asked about.
    void closeEvent(QCloseEvent* event) override;

private:
    enum Field {
        SuperiorBody,
        SchoolName,
        BudgetCode,
        Address,
        PlaceName,
        Principal,
        Accountant,
        Cashier,
        AccountNumber,
        AccountHolder,
        Count
    };

    SchoolIdentity typed() const;
    void showIdentity(const SchoolIdentity& identity);
    // Checks the lengths and writes the row; false (with the reason shown) when a field is too long.
    bool save();
    // Another workstation saved the identity after this window read it: shows theirs and says what was not
    // saved.
    void showSavedElsewhere(SchoolIdentity mine);
    void saveAndClose();
    // "Thử": the QR of the account on screen, to scan with a phone before the notices are printed.
    void showSampleQr();
    void showBank(const QString& bin);

    AppContext& m_context;
    std::array<QLineEdit*, Count> m_edits{};
    QComboBox* m_bankCombo = nullptr; // item data: the bank's BIN; the first item, no bank
    SchoolIdentity m_saved;           // what DON_VI holds, to tell whether anything changed
};
