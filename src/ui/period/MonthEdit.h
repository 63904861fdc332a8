#pragma once

#include <QLineEdit>
#include <optional>

// A month input. It takes the forms people type — "09/2017", "9/2017", "09/17", "0917", "092017" (with
// "/", "." or "-" between month and year) — and shows what it read as "09/2017" once left.
class MonthEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MonthEdit(QWidget* parent = nullptr);

    struct Month {
        int thang = 0;
        int nam = 0;
    };
    // The month a text stands for; none when it is not one of the forms above, or its month is not 1 to
    // 12, or its year not 2000 to 2099.
    static std::optional<Month> read(const QString& text);
    // Whether a text is still short of a year ("", "9", "09/"): not a wrong month, only an unfinished one.
    static bool lacksYear(const QString& text);

    std::optional<Month> month() const { return read(text()); }
    // "09/2017" for a month that reads, otherwise the text as typed.
    QString monthText() const;
    void setMonth(int thang, int nam);
    void clearMonth();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void showAsLabel();
};
