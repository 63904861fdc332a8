#pragma once

#include "core/AppContext.h"
#include "ui/framework/BaseWindows.h"

class QLineEdit;
class QTableWidget;

// "Quyển phiếu thu": the receipt books with the last number issued in each; chooses the book new receipts
// take their numbers from, or starts a new one (its first receipt is number 1).
class ReceiptBookDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit ReceiptBookDialog(AppContext& context, QWidget* parent = nullptr);

private:
    void useTypedBook();

    AppContext& m_context;
    QTableWidget* m_books = nullptr;
    QLineEdit* m_bookEdit = nullptr;
};

// "Mẫu phiếu thu": the form number and the regulation line the receipt prints (settings of this computer).
class ReceiptFormDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit ReceiptFormDialog(QWidget* parent = nullptr);

private:
    QLineEdit* m_numberEdit = nullptr;
    QLineEdit* m_regulationEdit = nullptr;
};
