/*
 * Holds a fixed table of banks with their six-digit BINs and names, turns it into Bank values the
 * first time banks() is called, and answers lookups by BIN or by short name with linear searches
 * over that list. The pointers the lookups return point into that static vector, so they stay
 * valid for the rest of the program.
 */
#include "Banks.h"

#include <algorithm>

namespace bank {

namespace {
// One table entry as raw text: the BIN is ASCII and the names are UTF-8, and banks() converts each
// to QString.
struct Row {
    const char* bin;
    const char* shortName;
    const char* fullName;
};

// NAPAS's numbers of the banks schools use; a bank that merges keeps its number.
const Row kBanks[] = {
    {"970425", "ABBANK", "Ngân hàng TMCP An Bình"},
    {"970416", "ACB", "Ngân hàng TMCP Á Châu"},
    {"970405", "Agribank", "Ngân hàng Nông nghiệp và Phát triển Nông thôn Việt Nam"},
    {"970409", "Bac A Bank", "Ngân hàng TMCP Bắc Á"},
    {"970438", "BaoViet Bank", "Ngân hàng TMCP Bảo Việt"},
    {"970418", "BIDV", "Ngân hàng TMCP Đầu tư và Phát triển Việt Nam"},
    {"970454", "BVBank", "Ngân hàng TMCP Bản Việt"},
    {"970431", "Eximbank", "Ngân hàng TMCP Xuất Nhập khẩu Việt Nam"},
    {"970408", "GPBank", "Ngân hàng TM TNHH MTV Dầu Khí Toàn Cầu"},
    {"970437", "HDBank", "Ngân hàng TMCP Phát triển Thành phố Hồ Chí Minh"},
    {"970452", "KienlongBank", "Ngân hàng TMCP Kiên Long"},
    {"970449", "LPBank", "Ngân hàng TMCP Lộc Phát Việt Nam"},
    {"970422", "MB", "Ngân hàng TMCP Quân đội"},
    {"970426", "MSB", "Ngân hàng TMCP Hàng Hải Việt Nam"},
    {"970428", "Nam A Bank", "Ngân hàng TMCP Nam Á"},
    {"970419", "NCB", "Ngân hàng TMCP Quốc Dân"},
    {"970448", "OCB", "Ngân hàng TMCP Phương Đông"},
    {"970430", "PGBank", "Ngân hàng TMCP Thịnh vượng và Phát triển"},
    {"970412", "PVcomBank", "Ngân hàng TMCP Đại Chúng Việt Nam"},
    {"970403", "Sacombank", "Ngân hàng TMCP Sài Gòn Thương Tín"},
    {"970400", "Saigonbank", "Ngân hàng TMCP Sài Gòn Công Thương"},
    {"970429", "SCB", "Ngân hàng TMCP Sài Gòn"},
    {"970440", "SeABank", "Ngân hàng TMCP Đông Nam Á"},
    {"970443", "SHB", "Ngân hàng TMCP Sài Gòn - Hà Nội"},
    {"970407", "Techcombank", "Ngân hàng TMCP Kỹ thương Việt Nam"},
    {"970423", "TPBank", "Ngân hàng TMCP Tiên Phong"},
    {"970441", "VIB", "Ngân hàng TMCP Quốc tế Việt Nam"},
    {"970427", "VietABank", "Ngân hàng TMCP Việt Á"},
    {"970433", "Vietbank", "Ngân hàng TMCP Việt Nam Thương Tín"},
    {"970436", "Vietcombank", "Ngân hàng TMCP Ngoại thương Việt Nam"},
    {"970415", "VietinBank", "Ngân hàng TMCP Công thương Việt Nam"},
    {"970432", "VPBank", "Ngân hàng TMCP Việt Nam Thịnh Vượng"},
};
} // namespace

// Builds the list once, in a function-local static set up by a lambda, so every later call returns
// the same vector in table order.
const std::vector<Bank>& banks() {
    static const std::vector<Bank> all = [] {
        std::vector<Bank> out;
        for (const Row& r : kBanks)
            out.push_back(
                {QString::fromLatin1(r.bin), QString::fromUtf8(r.shortName), QString::fromUtf8(r.fullName)});
        return out;
    }();
    return all;
}

// Trims only the argument and compares it exactly with each stored BIN; the first match wins, and
// an unknown or empty BIN gives nullptr.
const Bank* bankByBin(const QString& bin) {
    const auto& all = banks();
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const Bank& b) { return b.bin == bin.trimmed(); });
    return it == all.end() ? nullptr : &*it;
}

// Trims the argument and compares whole names without regard to case, so " vietcombank " finds
// Vietcombank; part of a name never matches.
const Bank* bankByShortName(const QString& shortName) {
    const auto& all = banks();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Bank& b) {
        return b.shortName.compare(shortName.trimmed(), Qt::CaseInsensitive) == 0;
    });
    return it == all.end() ? nullptr : &*it;
}

} // namespace bank
