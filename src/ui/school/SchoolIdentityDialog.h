#pragma once

#include "core/school/SchoolIdentity.h"
#include "ui/framework/BaseWindows.h"

#include <array>

class AppContext;
class QLineEdit;

// "Thông tin đơn vị": the school's identity that the reports print, one line edit per field.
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

    AppContext& m_context;
    std::array<QLineEdit*, Count> m_edits{};
    SchoolIdentity m_saved; // what DON_VI holds, to tell whether anything changed
};
