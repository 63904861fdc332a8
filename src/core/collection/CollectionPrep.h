#pragma once

#include "core/Connection.h"
#include "core/collection/CollectionPivot.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

// Brings a month's collection lines (DS_THU) in line with its student rows and billed items and builds the
// sheet's pivot from them. The steps run in the order the window needs; each data step runs in one
// transaction of its own, so a failure leaves the month as the earlier steps made it. The month's lines are
// read once, by the first step; later steps, the pivot included, work on that copy and write only the
// lines they change.
class CollectionPrep {
public:
    CollectionPrep(Connection& con, int nam, const QString& thang);
    ~CollectionPrep();

    // Lines whose student row is not a row of the month in a class of the school year.
    void removeLinesOfUnlistedStudents();
    // Every student row of the month in a class of the year gets one line per billed item it lacks, with
    // the item's amount, standard sessions (0 when empty), its deduction and its amount due, and the flag
    // the student (by code) had on the same catalogue item the month before ("C" when there was no such
    // line: a student or item new this month). Returns
    // true when some student row had no line at all while nothing is billed (the window then tells the
    // user).
    bool createMissingLines();
    // Lines of items of the month that are not billed any more.
    void removeLinesOfUnbilledItems();
    // Sessions and deductions: flat lines lose their sessions, lines of items without reduction lose
    // their deduction, empty or zero sessions take the standard sessions; on items with reduction every
    // deduction but one the user typed becomes the student's deduction on the item's amount of the month.
    void alignSessionsAndDeductions();
    // Every line takes the amount of its billed item; every line the student pays ("C") then takes its
    // amount due (moneyrules::amountDue()); the others keep theirs.
    void copyAmounts();
    // The billed items in fee-code order.
    QVector<PivotItem> loadPivotItems();
    // One pivot row per student code of the month (all classes, in code order), flags and line identifiers
    // from the month's lines: the first line (by identifier) of a code and item counts. A code carried by
    // several student rows gets no row (duplicateCodes() names them).
    CollectionPivot buildPivot();
    const QVector<DuplicateCode>& duplicateCodes() const { return m_duplicates; }

    // Runs every step above in order (tests, benchmarks); returns the pivot.
    CollectionPivot runAll(bool* noBilledItems = nullptr);

    const QVector<PivotItem>& items() const { return m_items; }

private:
    struct Month;
    Params params() const;
    Month& month();
    // One try at createMissingLines(); none when lines were written meanwhile (lastTry: an error instead).
    std::optional<bool> createMissingLinesOnce(bool lastTry);
    // Whether the month's billed items, read anew, are those of the copy with the same values.
    bool billedItemsAsRead();

    Connection& m_con;
    int m_nam;
    QString m_thang;
    QVector<PivotItem> m_items;
    bool m_itemsLoaded = false;
    std::unique_ptr<Month> m_month;
    QVector<DuplicateCode> m_duplicates;
};
