#pragma once

#include <QString>
#include <vector>

namespace bank {

// A bank that takes transfers through NAPAS 247: the six-digit number (BIN) a VietQR names it by.
struct Bank {
    QString bin;       // "970436"
    QString shortName; // "Vietcombank", as schools and statements call it
    QString fullName;  // "Ngân hàng TMCP Ngoại thương Việt Nam"
};

// The banks a school may keep its account in, by short name.
const std::vector<Bank>& banks();
// The bank of a BIN; nullptr for one not in the list.
const Bank* bankByBin(const QString& bin);
// The bank of a short name, compared without regard to case; nullptr when none.
const Bank* bankByShortName(const QString& shortName);

} // namespace bank
