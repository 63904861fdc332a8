#include "DeletionGuard.h"

#include "core/DataSet.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"

namespace {
// Beyond this many months the list would fill the box; its ends say enough.
constexpr int kMonthsListedInFull = 6;
} // namespace

QString monthsPhrase(const QStringList& months) {
    const QString listed = months.size() <= kMonthsListedInFull
                               ? months.join(QStringLiteral(", "))
                               : months.first() + QStringLiteral(" - ") + months.last();
    return QStringLiteral("%1 tháng (%2)").arg(months.size()).arg(listed);
}

void deleteUnlessInUse(NavigatorBar& bar, const QString& inUse) {
    // Checked before the question: no point asking about a delete that cannot happen.
    if (!inUse.isEmpty()) {
        Messages::information(bar.window(), inUse);
        return;
    }
    if (bar.confirmDelete() &&
        !Messages::confirm(bar.window(), QStringLiteral("Bạn có chắc chắn xóa không?")))
        return;
    bar.dataSet()->remove();
}
