#pragma once

#include "core/AppContext.h"
#include "core/closing/MonthClosing.h"
#include "ui/framework/BaseWindows.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// "Khóa sổ tháng": a month of the school year with what is still open in it and its totals; closes it, or
// re-opens it with a typed reason. Beside the totals stand those of the closing they would replace (a month
// re-opened) or replaced (a month closed again), so what changed between two closings shows at a glance.
class MonthClosingDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit MonthClosingDialog(AppContext& context, QWidget* parent = nullptr);

protected:
    void onShow() override;

private:
    void buildWidgets();
    void reloadMonth();
    void showTotals(const closing::MonthStatus& status, const closing::MonthReview& review);
    void closeChosenMonth();
    void reopenChosenMonth();
    QString chosenMonth() const;

    AppContext& m_context;
    QComboBox* m_monthCombo = nullptr;
    QLabel* m_stateLabel = nullptr;
    QListWidget* m_openList = nullptr;
    QTableWidget* m_totals = nullptr;
    QLineEdit* m_reasonEdit = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_reopenButton = nullptr;
};
