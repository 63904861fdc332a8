#pragma once

#include <QString>
#include <QStringList>

class NavigatorBar;

// "3 tháng (09/2017, 10/2017, 11/2017)"; a long list by its ends: "9 tháng (09/2017 - 05/2018)".
QString monthsPhrase(const QStringList& months);

// The bar's delete for a catalogue entry: when inUse says what still uses the entry, that is shown and
// nothing is asked or deleted; otherwise the usual question, then the delete.
void deleteUnlessInUse(NavigatorBar& bar, const QString& inUse);
