/*
 * Reads a bank statement file into the lines of money received. readStatementFile takes the cells
 * from readCells and chooses a column mapping: the one given by hand, else one findColumns finds
 * by caption in the first rows, else one stored for the school's bank. It then checks the account
 * named in the title rows and walks the rows below the header. Blank and summary rows are dropped,
 * descriptions carried to the next row are joined, and rows that are not money in are listed with
 * a reason. ColumnMapping::remember and remembered store and load a mapping in a settings group
 * per bank name.
 */
#include "StatementFile.h"

#include "core/bank/VietQr.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cmath>

namespace bank {

namespace {

// Only this many top rows are tried as captions, and the same number appears in the error message
// when none fits.
constexpr int kHeaderRowsSearched = 40;

// A caption or title as compared: no marks, lower case, words of letters and digits between single spaces,
// one space before and after so that a phrase matches whole words only.
QString folded(const QString& text) {
    // Example: "Số  tiền (VND)" becomes " so tien vnd ": each run of other characters is one
    // space.
    QString out = QStringLiteral(" ");
    bool space = true;
    for (const QChar c : withoutMarks(text).toLower()) {
        if (c.isLetterOrNumber()) {
            out += c;
            space = false;
        } else if (!space) {
            out += u' ';
            space = true;
        }
    }
    // Closes the last word; a text with no letters or digits stays " ", which trims to empty.
    if (!space)
        out += u' ';
    return out;
}

// Each phrase is padded with spaces, so "ref" matches " ref no " but not " reference ".
bool hasAny(const QString& foldedText, std::initializer_list<const char*> phrases) {
    for (const char* p : phrases)
        if (foldedText.contains(QLatin1Char(' ') + QLatin1String(p) + QLatin1Char(' ')))
            return true;
    return false;
}

// None and Ignored both leave a column unassigned in columnsOf; Ignored stops a caption before the
// later checks could give it a role.
enum class Role { None, Ignored, Date, Credit, Debit, Amount, Memo, Reference, Remitter, Account };

// The captions banks give their columns, in Vietnamese and English, as folded() leaves them. Checked in this
// order: "Số tiền ghi có" is a credit before it is an amount, "Tên người chuyển" a remitter before a name.
Role roleOf(const QString& caption) {
    const QString f = folded(caption);
    if (f.trimmed().isEmpty())
        return Role::None;
    // Balance and sequence columns are dropped first, whatever else their captions say.
    if (hasAny(f, {"so du", "balance", "stt", "so thu tu", "seq"}))
        return Role::Ignored;
    // A remitter's bank or account column is not the remitter: "Tài khoản người chuyển" has "tai
    // khoan" and so is ignored.
    if (hasAny(f, {"remitter", "nguoi chuyen", "ben chuyen", "nguoi gui", "ten doi ung", "doi tac", "sender",
                   "ordering customer", "nguoi nop"}))
        return hasAny(f, {"bank", "ngan hang", "tai khoan", "account", "so tk"}) ? Role::Ignored
                                                                                 : Role::Remitter;
    // "Tài khoản đối ứng" is the other party's account and is ignored; only the statement's own
    // account column counts.
    if (hasAny(f, {"so tai khoan", "tai khoan", "account number", "account no", "so tk"}))
        return hasAny(f, {"doi ung", "beneficiary", "counter"}) ? Role::Ignored : Role::Account;
    if (hasAny(f, {"so tham chieu", "tham chieu", "so chung tu", "chung tu", "ma giao dich", "so giao dich",
                   "ma gd", "so gd", "reference", "ref", "ref no", "transaction number", "transaction no",
                   "transaction id", "so but toan", "so ct", "trace"}))
        return Role::Reference;
    if (hasAny(f, {"ghi co", "phat sinh co", "credit", "so tien co", "gui vao", "tien vao", "thu vao",
                   "tien gui"}))
        return Role::Credit;
    if (hasAny(f,
               {"ghi no", "phat sinh no", "debit", "so tien no", "rut ra", "tien ra", "chi ra", "tien rut"}))
        return Role::Debit;
    if (hasAny(f, {"mo ta", "noi dung", "dien giai", "description", "details", "chi tiet", "remark",
                   "remarks", "narrative", "trich yeu", "content"}))
        return Role::Memo;
    // Date is checked after credit, debit and memo, and amount comes last, so "Số tiền ghi có" has
    // already become a credit.
    if (hasAny(f, {"ngay", "date", "thoi gian", "time"}))
        return Role::Date;
    if (hasAny(f, {"so tien", "amount", "gia tri", "value"}))
        return Role::Amount;
    return Role::None;
}

// score counts the roles filled; -1 marks a mapping that isComplete rejects, which findColumns
// never picks.
struct Found {
    ColumnMapping mapping;
    int score = 0;
};

// The columns named by a row of captions; the first column of each role counts.
Found columnsOf(const std::vector<QString>& captions, int headerRow) {
    Found f;
    ColumnMapping& m = f.mapping;
    int amount = -1;
    for (int c = 0; c < int(captions.size()); ++c) {
        int* slot = nullptr;
        switch (roleOf(captions[size_t(c)])) {
        case Role::Date:
            slot = &m.date;
            break;
        case Role::Credit:
            slot = &m.credit;
            break;
        case Role::Debit:
            slot = &m.debit;
            break;
        case Role::Amount:
            slot = &amount;
            break;
        case Role::Memo:
            slot = &m.memo;
            break;
        case Role::Reference:
            slot = &m.reference;
            break;
        case Role::Remitter:
            slot = &m.remitter;
            break;
        case Role::Account:
            slot = &m.account;
            break;
        default:
            break;
        }
        // A later column of a role already filled neither replaces it nor raises the score.
        if (slot && *slot < 0) {
            *slot = c;
            ++f.score;
        }
    }
    if (m.credit < 0 && amount >= 0) { // beside a debit column, an amount column is money in
        m.credit = amount;
        // An amount column standing alone carries both ways, so readStatementFile skips its
        // negative values as money out.
        m.signedAmount = m.debit < 0;
    }
    m.headerRow = headerRow;
    if (!m.isComplete())
        f.score = -1;
    return f;
}

// A column of -1 (an unmapped role) or a short row reads as empty text, so optional columns may be
// left unmapped.
QString textAt(const std::vector<CellRow>& rows, size_t r, int c) {
    if (c < 0 || r >= rows.size() || size_t(c) >= rows[r].size())
        return {};
    return rows[r][size_t(c)].text.trimmed();
}

// Out of range gives a default Cell: empty text, not a number.
Cell cellAt(const std::vector<CellRow>& rows, size_t r, int c) {
    if (c < 0 || r >= rows.size() || size_t(c) >= rows[r].size())
        return {};
    return rows[r][size_t(c)];
}

struct Layout {
    const char* bank;
    std::initializer_list<const char*> markers; // words of the title or the bank's name, folded
};

// How each bank's file names itself above its lines; its columns are then found by their captions.
const Layout kLayouts[] = {
    {"Vietcombank", {"vietcombank", "ngoai thuong", "vcb"}},
    {"BIDV", {"bidv", "dau tu va phat trien", "bao cao chi tiet so du tai khoan"}},
    {"VietinBank", {"vietinbank", "cong thuong", "transaction history"}},
    {"Agribank", {"agribank", "nong nghiep va phat trien nong thon"}},
    {"MB", {"mbbank", "mb bank", "quan doi"}},
    {"Techcombank", {"techcombank", "ky thuong"}},
    {"ACB", {"acb", "a chau"}},
    {"Sacombank", {"sacombank", "sai gon thuong tin"}},
};

// Scans the rows before upTo cell by cell. The first cell holding any marker decides, and within a
// cell the banks are tried in table order.
QString bankOf(const std::vector<CellRow>& rows, size_t upTo) {
    for (size_t r = 0; r < std::min(upTo, rows.size()); ++r)
        for (const Cell& c : rows[r]) {
            const QString f = folded(c.text);
            for (const Layout& l : kLayouts)
                for (const char* marker : l.markers)
                    if (hasAny(f, {marker}))
                        return QString::fromLatin1(l.bank);
        }
    return {};
}

// Keeps digits and letters (in upper case) only: "0123 456-789" gives "0123456789".
QString digitsOf(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit())
            out += c;
        else if (c.isLetter())
            out += c.toUpper();
    return out;
}

// The account a statement is of, from its title rows: "Số tài khoản: 0123456789" in one cell or two.
QString accountOf(const std::vector<CellRow>& rows, size_t headerRow) {
    // A digit, then at least four digits, spaces, dots or dashes, then a digit, so at least six
    // characters.
    static const QRegularExpression number(QStringLiteral("\\d[\\d .\\-]{4,}\\d"));
    for (size_t r = 0; r < std::min(headerRow, rows.size()); ++r) {
        const CellRow& row = rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            const QString f = folded(row[c].text);
            // Cells of the holder's name or the account type mention the account but hold no
            // number.
            if (!hasAny(f, {"tai khoan", "account", "so tk"}) ||
                hasAny(f, {"chu tai khoan", "ten tai khoan", "account name", "holder", "loai tai khoan"}))
                continue;
            // The caption cell is joined with every cell to its right: "Số tài khoản:" beside
            // "0123 456 789" matches "0123 456 789", which returns as "0123456789".
            QString rest = row[c].text;
            for (size_t k = c + 1; k < row.size(); ++k)
                rest += u' ' + row[k].text;
            const auto m = number.match(rest);
            if (m.hasMatch())
                return digitsOf(m.captured());
        }
    }
    return {};
}

// Only the first non-blank cell is judged. It needs a summary phrase and must also begin with one,
// so "Tổng cộng" counts but a memo such as "chuyen tien tong" does not.
bool isSummaryRow(const CellRow& row) {
    for (const Cell& c : row) {
        if (c.text.trimmed().isEmpty())
            continue;
        const QString f = folded(c.text);
        return hasAny(f, {"tong cong", "cong phat sinh", "tong phat sinh", "so du dau", "so du cuoi",
                          "du dau", "du cuoi", "du dau ky", "du cuoi ky", "total", "opening balance",
                          "closing balance", "cong", "tong"}) &&
               (f.startsWith(QLatin1String(" tong")) || f.startsWith(QLatin1String(" cong")) ||
                f.startsWith(QLatin1String(" so du")) || f.startsWith(QLatin1String(" du ")) ||
                f.startsWith(QLatin1String(" total")) || f.startsWith(QLatin1String(" opening")) ||
                f.startsWith(QLatin1String(" closing")));
    }
    return false;
}

// Drops the sign and groups with dots: for 1234567, dots go in at 4 and then at 1, giving
// "1.234.567".
QString shownAmount(qint64 v) {
    QString digits = QString::number(std::abs(v));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u'.');
    return digits;
}

} // namespace

// A workbook number is rounded to the nearest whole đồng and must be finite and at most 1e15. Text
// loses its currency units and spaces, and parentheses or a leading minus make it negative.
bool parseStatementAmount(const Cell& cell, qint64& amount) {
    QString t = cell.text.trimmed();
    if (t.isEmpty())
        return false;
    if (cell.isNumber) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::abs(d) > 1e15)
            return false;
        amount = std::llround(d);
        return true;
    }
    for (const char* unit : {"VNĐ", "VND", "vnd", "đ", "₫"})
        t.remove(QString::fromUtf8(unit));
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    bool negative = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = negative || t.startsWith(u'-');
        t = t.mid(1);
    }
    // The length limit rejects long digit strings before any further checks.
    if (t.isEmpty() || t.size() > 30)
        return false;
    for (const QChar c : t)
        if (!c.isDigit() && c != u'.' && c != u',')
            return false;
    // The separator written last is the decimal one when both appear; one kind alone is for thousands when
    // it repeats or is followed by three digits.
    const qsizetype lastDot = t.lastIndexOf(u'.'), lastComma = t.lastIndexOf(u',');
    qsizetype decimal = -1;
    if (lastDot >= 0 && lastComma >= 0)
        decimal = std::max(lastDot, lastComma);
    else if (const qsizetype at = std::max(lastDot, lastComma); at >= 0) {
        const QChar sep = t[at];
        // One kind of separator is a decimal only when it appears once and is not followed by
        // exactly three digits: "12,5" is 12.5 but "1,234" is 1234.
        if (t.count(sep) == 1 && t.size() - at - 1 != 3)
            decimal = at;
    }
    QString whole = decimal >= 0 ? t.left(decimal) : t;
    const QString fraction = decimal >= 0 ? t.mid(decimal + 1) : QString();
    if (fraction.contains(u'.') || fraction.contains(u','))
        return false;
    // Thousands in groups of three, with one separator throughout: "1.2.3" is no amount.
    const QChar thousands = decimal >= 0 ? (t[decimal] == u'.' ? u',' : u'.') : (lastDot >= 0 ? u'.' : u',');
    // "1,234.567,5" fails here: the decimal is the last comma, so the whole part may hold no
    // comma.
    if (whole.contains(thousands == u'.' ? u',' : u'.'))
        return false;
    const QStringList groups = whole.split(thousands);
    // The first group holds one to three digits and each later group exactly three, so "12.34.567"
    // fails; with no separator a single group of any length passes.
    for (qsizetype g = 0; g < groups.size(); ++g)
        if (groups[g].isEmpty() || (g > 0 && groups[g].size() != 3) ||
            (groups.size() > 1 && g == 0 && groups[g].size() > 3))
            return false;
    whole.remove(thousands);
    if (whole.isEmpty())
        return false;
    bool ok = false;
    qint64 v = whole.toLongLong(&ok);
    // Too many digits for qint64 fail here instead of wrapping.
    if (!ok)
        return false;
    // Rounds half up on the first fraction digit, before the sign: "1.234,50" gives 1235 and
    // "-12,5" gives -13.
    if (!fraction.isEmpty() && fraction[0] >= u'5') // whole đồng: a bank writes ",00"
        ++v;
    amount = negative ? -v : v;
    return true;
}

// Any text that reads as a number is taken as a day serial, whether or not the cell was a number.
bool parseStatementDate(const Cell& cell, QDate& date) {
    const QString t = cell.text.trimmed();
    if (t.isEmpty())
        return false;
    bool isNumber = false;
    const double serial = t.toDouble(&isNumber);
    if (isNumber) { // a workbook's day number, counted from 30/12/1899
        // The range rejects numbers that are plainly not dates, such as an amount in the date
        // column.
        if (serial < 20000 || serial > 80000)
            return false;
        // floor drops the time of day held in the fraction.
        date = QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
        return true;
    }
    static const QRegularExpression dayFirst(QStringLiteral(
        "^(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d{4}|\\d{2})(?:[ T,]+\\d{1,2}:\\d{2}(?::\\d{2})?.*)?$"));
    static const QRegularExpression yearFirst(QStringLiteral(
        "^(\\d{4})[/.\\-](\\d{1,2})[/.\\-](\\d{1,2})(?:[ T,]+\\d{1,2}:\\d{2}(?::\\d{2})?.*)?$"));
    QDate d;
    // "05/03/2024 14:30" gives 5 March 2024; a two-digit year gains 2000, so "05-03-24" is in
    // 2024. Anything after the time is ignored.
    if (const auto m = dayFirst.match(t); m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (year < 100)
            year += 2000;
        d = QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    } else if (const auto y = yearFirst.match(t); y.hasMatch()) {
        d = QDate(y.captured(1).toInt(), y.captured(2).toInt(), y.captured(3).toInt());
    }
    // QDate is invalid for impossible days such as 31/02, and for text matching neither pattern.
    if (!d.isValid())
        return false;
    date = d;
    return true;
}

// Each searched row is tried alone and joined with the row below, and the best mapping wins. The
// bank name is searched down to the header row itself.
std::optional<ColumnMapping> findColumns(const std::vector<CellRow>& rows, QString* bankShortName) {
    std::optional<Found> best;
    const size_t searched = std::min<size_t>(rows.size(), kHeaderRowsSearched);
    const auto captionsOf = [&](size_t r) {
        std::vector<QString> out;
        for (const Cell& c : rows[r])
            out.push_back(c.text);
        return out;
    };
    const auto better = [&](const Found& f) {
        if (f.score < 0)
            return false;
        if (!best)
            return true;
        // A credit column of its own over one amount for both ways; then more columns found.
        if (f.mapping.signedAmount != best->mapping.signedAmount)
            return !f.mapping.signedAmount;
        // Ties keep the earlier candidate, so an upper row beats a lower one and a single row
        // beats its two-row join.
        return f.score > best->score;
    };
    for (size_t r = 0; r < searched; ++r) {
        std::vector<QString> captions = captionsOf(r);
        if (const Found one = columnsOf(captions, int(r)); better(one))
            best = one;
        // Captions over two rows: "Số tiền" above "Ghi nợ" and "Ghi có".
        if (r + 1 < rows.size()) {
            const std::vector<QString> below = captionsOf(r + 1);
            // The joined captions cover the wider row; an upper caption with nothing below keeps
            // its own text.
            captions.resize(std::max(captions.size(), below.size()));
            for (size_t c = 0; c < below.size(); ++c)
                captions[c] += u' ' + below[c];
            // The header of a two-row caption is the lower row, so data starts after both.
            if (const Found two = columnsOf(captions, int(r + 1)); better(two))
                best = two;
        }
    }
    if (!best)
        return std::nullopt;
    if (bankShortName)
        *bankShortName = bankOf(rows, size_t(best->mapping.headerRow) + 1);
    return best->mapping;
}

Statement readStatementFile(const QString& path, const StatementOptions& options) {
    const std::vector<CellRow> rows = readCells(path);
    Statement st;
    st.fileName = QFileInfo(path).fileName();
    ColumnMapping m;
    // A mapping chosen by hand comes first and takes the school's bank as its name. A stored
    // mapping is used only when no captions fit.
    if (options.byHand) {
        m = *options.byHand;
        st.bankShortName = options.schoolBank;
    } else if (const auto found = findColumns(rows, &st.bankShortName)) {
        m = *found;
    } else if (const auto remembered = ColumnMapping::remembered(options.schoolBank)) {
        m = *remembered;
        st.bankShortName = options.schoolBank;
    } else {
        throw StatementLayoutError(QStringLiteral("Tệp «%1» không giống sao kê ngân hàng: không tìm thấy cột "
                                                  "ngày, số tiền và nội dung trong %2 dòng đầu.")
                                       .arg(st.fileName)
                                       .arg(kHeaderRowsSearched));
    }
    if (!m.isComplete())
        throw StatementLayoutError(
            QStringLiteral("Chưa chọn đủ cột ngày, số tiền ghi có và nội dung cho tệp «%1».")
                .arg(st.fileName));
    // Falls back to the title rows, then to the school's bank.
    if (st.bankShortName.isEmpty())
        st.bankShortName = bankOf(rows, size_t(m.headerRow) + 1);
    if (st.bankShortName.isEmpty())
        st.bankShortName = options.schoolBank;

    // Accounts are compared as digitsOf strings. A title account that differs rejects the whole
    // file; if either side is empty, the check is not made.
    const QString school = digitsOf(options.schoolAccount);
    st.account = accountOf(rows, size_t(m.headerRow));
    if (!st.account.isEmpty() && !school.isEmpty() && st.account != school)
        throw StatementFileError(
            QStringLiteral("Sao kê «%1» là của tài khoản %2, không phải tài khoản %3 của "
                           "nhà trường.")
                .arg(st.fileName, st.account, options.schoolAccount));

    QDate lastDate;
    // Set only by a taken line; a skip, blank or summary row clears it, so text is never added to
    // a line further up.
    bool lastTaken = false; // the row just above became a line: a row of text only goes on its description
    for (size_t r = size_t(m.headerRow) + 1; r < rows.size(); ++r) {
        const CellRow& row = rows[r];
        // rowNumber counts from 1, as a spreadsheet shows rows.
        const int rowNumber = int(r) + 1;
        // Every skip records its reason and breaks the carry-over of descriptions.
        const auto skip = [&](const QString& why) {
            st.skipped << QStringLiteral("Dòng %1: %2").arg(rowNumber).arg(why);
            lastTaken = false;
        };
        const bool blank =
            std::all_of(row.begin(), row.end(), [](const Cell& c) { return c.text.trimmed().isEmpty(); });
        if (blank) {
            lastTaken = false;
            continue;
        }
        const Cell dateCell = cellAt(rows, r, m.date), creditCell = cellAt(rows, r, m.credit),
                   debitCell = cellAt(rows, r, m.debit);
        const QString memo = textAt(rows, r, m.memo).simplified();
        QDate date;
        const bool hasDate = parseStatementDate(dateCell, date);
        // A row counts as a summary only when its date cell does not read as a date.
        if (!hasDate && isSummaryRow(row)) {
            lastTaken = false;
            continue;
        }
        qint64 credit = 0, debit = 0;
        const bool creditRead = parseStatementAmount(creditCell, credit);
        const bool debitRead = parseStatementAmount(debitCell, debit);
        const bool creditText = !creditCell.text.trimmed().isEmpty();
        // A row with no date and no amounts is either part of the previous description or dropped
        // without a reason listed.
        if (!hasDate && !creditText && debitCell.text.trimmed().isEmpty()) {
            // A description carried over to the next row.
            if (!memo.isEmpty() && lastTaken && dateCell.text.trimmed().isEmpty())
                st.lines.back().memo += u' ' + memo;
            continue;
        }
        if (!hasDate && !dateCell.text.trimmed().isEmpty()) {
            // Just under the header, a non-date in the date column with no amounts is ignored
            // without a reason listed.
            if (!creditRead && !debitRead && int(r) <= m.headerRow + 2)
                continue; // captions of a second language or column numbers under the header
            skip(QStringLiteral("ngày «%1» không phải là ngày.").arg(dateCell.text.trimmed()));
            continue;
        }
        if (creditText && !creditRead) {
            skip(QStringLiteral("số tiền «%1» không đọc được.").arg(creditCell.text.trimmed()));
            continue;
        }
        // In a signed amount column, a negative value is money out.
        if (m.signedAmount && credit < 0) {
            skip(QStringLiteral("khoản chi %1 đ, không phải tiền vào tài khoản.").arg(shownAmount(credit)));
            continue;
        }
        // Zero or unreadable credits are skipped, naming the debit when one was read.
        if (credit <= 0) {
            if (debitRead && debit != 0)
                skip(QStringLiteral("khoản chi (ghi nợ) %1 đ, không phải tiền vào tài khoản.")
                         .arg(shownAmount(debit)));
            else
                skip(QStringLiteral("không có số tiền ghi có."));
            continue;
        }
        if (!hasDate) {
            // lastDate is set only by taken lines, so a dateless line before any of them is
            // skipped.
            if (!lastDate.isValid()) {
                skip(QStringLiteral("không có ngày giao dịch."));
                continue;
            }
            date = lastDate; // a bank that writes the day once for the transactions of that day
        }
        // A per-row account column skips rows of other accounts; a blank cell passes.
        if (m.account >= 0 && !school.isEmpty()) {
            const QString account = digitsOf(textAt(rows, r, m.account));
            if (!account.isEmpty() && account != school) {
                skip(QStringLiteral("giao dịch của tài khoản khác (%1).").arg(textAt(rows, r, m.account)));
                continue;
            }
        }
        lastDate = date;
        StatementLine line;
        line.row = rowNumber;
        line.date = date;
        line.amount = credit;
        line.memo = memo;
        line.reference = textAt(rows, r, m.reference);
        line.remitter = textAt(rows, r, m.remitter).simplified();
        st.totalCredit += credit;
        st.lines.push_back(std::move(line));
        lastTaken = true;
    }
    return st;
}

// The first count rows as plain text, with no header search; a count of zero or less gives none.
std::vector<QStringList> previewRows(const QString& path, int count) {
    const std::vector<CellRow> rows = readCells(path);
    std::vector<QStringList> out;
    for (size_t r = 0; r < rows.size() && int(r) < count; ++r) {
        QStringList texts;
        for (const Cell& c : rows[r])
            texts << c.text;
        out.push_back(texts);
    }
    return out;
}

namespace {
QString settingsGroup(const QString& bankShortName) {
    // A blank name is stored under "_". Percent-encoding keeps the name one key segment: "A/B"
    // becomes "A%2FB".
    const QString name = bankShortName.trimmed().isEmpty() ? QStringLiteral("_") : bankShortName.trimmed();
    return QStringLiteral("BankStatementColumns/") + QString::fromLatin1(name.toUtf8().toPercentEncoding());
}
} // namespace

// Nothing is returned without a HeaderRow key or for a stored mapping isComplete rejects; other
// missing keys read as -1 or false.
std::optional<ColumnMapping> ColumnMapping::remembered(const QString& bankShortName) {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TAVO"), QStringLiteral("TAVO"));
    s.beginGroup(settingsGroup(bankShortName));
    if (!s.contains(QStringLiteral("HeaderRow")))
        return std::nullopt;
    ColumnMapping m;
    m.headerRow = s.value(QStringLiteral("HeaderRow"), -1).toInt();
    m.date = s.value(QStringLiteral("Date"), -1).toInt();
    m.credit = s.value(QStringLiteral("Credit"), -1).toInt();
    m.debit = s.value(QStringLiteral("Debit"), -1).toInt();
    m.signedAmount = s.value(QStringLiteral("SignedAmount"), false).toBool();
    m.memo = s.value(QStringLiteral("Memo"), -1).toInt();
    m.reference = s.value(QStringLiteral("Reference"), -1).toInt();
    m.remitter = s.value(QStringLiteral("Remitter"), -1).toInt();
    m.account = s.value(QStringLiteral("Account"), -1).toInt();
    if (!m.isComplete())
        return std::nullopt;
    return m;
}

// Writes every field, overwriting the bank's earlier mapping, and sync writes it to disk at once.
void ColumnMapping::remember(const QString& bankShortName) const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TAVO"), QStringLiteral("TAVO"));
    s.beginGroup(settingsGroup(bankShortName));
    s.setValue(QStringLiteral("HeaderRow"), headerRow);
    s.setValue(QStringLiteral("Date"), date);
    s.setValue(QStringLiteral("Credit"), credit);
    s.setValue(QStringLiteral("Debit"), debit);
    s.setValue(QStringLiteral("SignedAmount"), signedAmount);
    s.setValue(QStringLiteral("Memo"), memo);
    s.setValue(QStringLiteral("Reference"), reference);
    s.setValue(QStringLiteral("Remitter"), remitter);
    s.setValue(QStringLiteral("Account"), account);
    s.endGroup();
    s.sync();
}

} // namespace bank
