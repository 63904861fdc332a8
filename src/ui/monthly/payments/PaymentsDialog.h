#pragma once

#include "core/AppContext.h"
#include "core/payments/Balances.h"
#include "core/payments/Receipts.h"
#include "ui/framework/BaseWindows.h"
#include "ui/receipts/SheetPreviewWindow.h"

#include <QPointer>

class QComboBox;
class DateLineEdit;
class GradeClassSelector;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class StudentSearchField;
struct StudentFound;

// "Thu tiền học sinh": what each student of a class owes in a month, what was paid, and the receipts.
// Collecting records a payment with its numbered receipt; "Thu đủ cả lớp" collects from every student
// who still owes; a receipt can be cancelled with a reason.
class PaymentsDialog : public BaseDialog {
    Q_OBJECT
public:
    // The students' table: one row per student, a total row last.
    enum Column {
        Number,
        Code,
        Name,
        BroughtForward,
        Due,
        GivenBack,
        ToPay,
        Paid,
        Owed,
        Status,
        Note,
        ColumnCount
    };
    enum ReceiptColumn { Book, ReceiptNumber, Date, Amount, Payer, Content, State, ReceiptColumnCount };

    PaymentsDialog(AppContext& context, QWidget* parent = nullptr);

    QString month() const;
    qint64 classId() const;
    const QVector<StudentBalance>& balances() const { return m_balances; }
    // Reads the class's balances again and shows them, keeping the current student.
    void refresh();
    // Shows a class of the school year in a month of it (the month at a glance opens the window so);
    // a month or class the window does not list leaves its choice as it is.
    void showClass(const QString& month, qint64 classId);
    // Records payments and shows the result (the handlers' common end; the benchmark calls it too).
    QVector<Receipt> recordPayments(const QVector<NewPayment>& payments);

    // The preview of the receipts last collected or asked for with "In phiếu" (null when closed).
    SheetPreviewWindow* receiptPreview() const { return m_receiptPreview; }

    // What a collection from a student proposes.
    static QString proposedPayer(const StudentBalance& student);
    static QString proposedContent(const QString& month, const StudentBalance& student);

protected:
    bool handleKey(QKeyEvent* event) override;

private:
    // The constructor's parts, in order.
    void createLayout();
    QLayout* createSelectors(QWidget* area);
    void createTables(QWidget* area);
    QLayout* createActions(QWidget* area);
    // The bottom strip: the leavers' button, and no "Chấp nhận".
    void createStripButtons();
    void connectSignals();

    void fillMonths();
    void fillGrades();
    void showBalances();
    void showReceiptsOfCurrentStudent();
    void showBook();
    const StudentBalance* currentStudent() const;
    // Shows the class of a student found by the search, with the student's row current.
    void showFoundStudent(const StudentFound& student);
    void collectFromCurrentStudent();
    void collectFromWholeClass();
    void cancelSelectedReceipt();
    void printSelectedReceipt();
    // The students who left owing or in credit, from this window's month.
    void showLeavers();
    // Shows receipts ready to print beside this window: one receipt in both its parts on a sheet, or
    // several two to a sheet.
    void showReceiptPreview(const QVector<Receipt>& receipts);

    AppContext& m_context;
    QVector<ClassOfYear> m_classes;
    QVector<StudentBalance> m_balances;
    QVector<Receipt> m_receiptsShown;
    QComboBox* m_monthCombo = nullptr;
    GradeClassSelector* m_selector = nullptr;
    QLabel* m_bookLabel = nullptr;
    QLabel* m_resultLabel = nullptr;
    StudentSearchField* m_search = nullptr;
    QTableWidget* m_table = nullptr;
    QTableWidget* m_receipts = nullptr;
    QPushButton* m_collectButton = nullptr;
    QPushButton* m_collectAllButton = nullptr;
    QPushButton* m_cancelReceiptButton = nullptr;
    QPushButton* m_printReceiptButton = nullptr;
    QPointer<SheetPreviewWindow> m_receiptPreview;
    bool m_filling = false; // combos being filled: their signals do nothing
};

// "Thu tiền": one payment from one student, with the receipt number it will take.
class CollectPaymentDialog : public BaseDialog {
    Q_OBJECT
public:
    CollectPaymentDialog(AppContext& context, const QString& month, const StudentBalance& student,
                         QWidget* parent = nullptr);
    // The payment as typed; valid once the dialog was accepted.
    const NewPayment& payment() const { return m_payment; }

protected:
    // Up and Down step the date in "Ngày thu" instead of moving the focus.
    bool handleKey(QKeyEvent* event) override;

private:
    void readTyped();

    AppContext& m_context;
    NewPayment m_payment;
    QLineEdit* m_amountEdit = nullptr;
    DateLineEdit* m_dateEdit = nullptr;
    QLineEdit* m_payerEdit = nullptr;
    QLineEdit* m_contentEdit = nullptr;
};

// "Hủy phiếu thu": the reason a receipt is cancelled.
class CancelReceiptDialog : public BaseDialog {
    Q_OBJECT
public:
    CancelReceiptDialog(const Receipt& receipt, QWidget* parent = nullptr);
    QString reason() const;

private:
    QLineEdit* m_reasonEdit = nullptr;
};
