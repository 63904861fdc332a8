#pragma once

#include <QString>

class Connection;

// Who issues the reports: printed in the heading, the date line and under the signatures.
// A field left empty prints as a blank line to fill in by hand.
struct SchoolIdentity {
    QString superiorBody; // CO_QUAN_CAP_TREN, e.g. "PHÒNG GD&ĐT QUẬN 1"
    QString schoolName;   // TEN_TRUONG
    QString budgetCode;   // MA_QHNS, "Mã QHNS"
    QString address;      // DIA_CHI
    QString placeName;    // DIA_DANH, for "<place>, ngày … tháng … năm …"
    QString principal;    // HIEU_TRUONG
    QString accountant;   // KE_TOAN
    QString cashier;      // THU_QUY
    // The account families transfer to, printed as a QR on the payment notices.
    QString bankBin;       // NGAN_HANG_BIN, the bank's NAPAS number (see core/bank/Banks.h)
    QString accountNumber; // SO_TAI_KHOAN
    QString accountHolder; // CHU_TAI_KHOAN, as the bank spells it

    // Lengths of the columns, in characters.
    static constexpr int kSuperiorBodyLength = 200;
    static constexpr int kSchoolNameLength = 200;
    static constexpr int kBudgetCodeLength = 20;
    static constexpr int kAddressLength = 200;
    static constexpr int kPlaceNameLength = 100;
    static constexpr int kPersonNameLength = 100;   // principal, accountant, cashier
    static constexpr int kAccountNumberLength = 19; // the longest a NAPAS transfer carries
    static constexpr int kAccountHolderLength = 100;

    bool hasBankAccount() const { return !bankBin.isEmpty() && !accountNumber.isEmpty(); }

    bool operator==(const SchoolIdentity&) const = default;

    // The stored identity; all fields empty when none was saved yet.
    static SchoolIdentity load(Connection& con);
    // Writes the one row, inserting it the first time.
    void save(Connection& con) const;
    // The same, only while the stored identity is still `read` (what the window showed): false, with nothing
    // written, when another workstation saved one meanwhile.
    bool saveOver(Connection& con, const SchoolIdentity& read) const;
};
