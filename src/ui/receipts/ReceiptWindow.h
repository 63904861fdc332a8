#pragma once

#include "core/AppContext.h"
#include "core/payments/Balances.h"
#include "core/payments/PaymentNotices.h"
#include "core/payments/Receipts.h"
#include "ui/framework/BaseWindows.h"
#include "ui/receipts/PrintOutput.h"

class GradeClassSelector;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// "Phiếu thu tiền": the receipts of a class for a month (one student's, or all), previewed, printed or
// exported two to a sheet; and the payment notices of the class, what parents receive before paying.
// The receipt book in use and the printed form's lines are chosen here too.
class ReceiptWindow : public BaseDialog {
    Q_OBJECT
public:
    enum ReceiptColumn { Book, Number, Date, Student, Payer, Amount, State, ReceiptColumnCount };
    enum NoticeColumn { Code, Name, BroughtForward, Due, GivenBack, ToPay, Paid, NoticeColumnCount };
    enum class Tab { Receipts, Notices };

    ReceiptWindow(AppContext& context, QWidget* parent = nullptr);

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The receipts listed now (of the student chosen, or all of the class).
    const QVector<Receipt>& receiptsShown() const { return m_receiptsShown; }
    // Reads the class's receipts and notices again.
    void refresh();

private:
    // The constructor's parts, in order.
    void createLayout();
    QLayout* createSelectors(QWidget* area);
    QWidget* createReceiptsPage();
    QWidget* createNoticesPage();
    // Preview, print and export in the bottom strip, acting on the page shown.
    void createStripActions();
    void connectSignals();

    void fillMonths();
    void fillGrades();
    void fillStudents();
    void showLists();
    void showBook();
    Tab currentTab() const;
    QString chosenStudent() const;
    // The job the actions act on: the receipts to print or the notices; false (after saying why) when
    // there is nothing.
    bool currentJob(SheetJob& job);

    void preview();
    void print();
    void saveAsPdf();
    void saveAsExcel();
    void chooseBook();
    void editForm();

    AppContext& m_context;
    FileChooser m_chooseFile;
    QVector<PaymentNotice> m_notices; // of the class, every student
    QVector<Receipt> m_receipts;      // of the class, every student
    QVector<Receipt> m_receiptsShown;
    QVector<PaymentNotice> m_noticesShown;
    QComboBox* m_monthCombo = nullptr;
    GradeClassSelector* m_selector = nullptr;
    QComboBox* m_studentCombo = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_receiptTable = nullptr;
    QTableWidget* m_noticeTable = nullptr;
    QRadioButton* m_selectedOnly = nullptr;
    QRadioButton* m_allShown = nullptr;
    QCheckBox* m_twoParts = nullptr;
    QLabel* m_bookLabel = nullptr;
    bool m_filling = false;
};

// Opens the receipts window modally and frees it when it closes.
void openReceiptWindow(AppContext& context, QWidget* parent = nullptr);
