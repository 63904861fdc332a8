#include "ReceiptBooks.h"

#include "core/Connection.h"
#include "core/Flags.h"
#include "core/SqlText.h"
#include "core/payments/Receipts.h"

namespace {
// The transfers' numbering is no cash book.
constexpr char kBooks[] =
    "select QUYEN_SO, SO_CUOI, DANG_DUNG from QUYEN_PHIEU where QUYEN_SO <> :pck order by QUYEN_SO";
} // namespace

QVector<ReceiptBook> receiptBooks(Connection& con) {
    QVector<ReceiptBook> out;
    for (const Row& r : con.query(sqlText(kBooks), {{"pck", QLatin1String(kTransferBook)}}).rows)
        out << ReceiptBook{r[0].toString(), r[1].toInt(), r[2].toString() == QLatin1String(kYes)};
    // The book in use may not have a row yet (the default one before its first receipt).
    const QString current = currentReceiptBook(con);
    bool listed = false;
    for (ReceiptBook& b : out) {
        b.inUse = b.book == current;
        listed = listed || b.inUse;
    }
    if (!listed)
        out.prepend(ReceiptBook{current, 0, true});
    return out;
}
