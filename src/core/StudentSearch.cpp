#include "StudentSearch.h"

#include "Connection.h"
#include "core/SqlText.h"

namespace {
// The month's students in the order the windows list classes: grade, class name, then by name.
constexpr char kStudentsOfMonth[] =
    "select s.ID, s.ID_LOP, coalesce(k.ID, 0), s.MSHS, s.HO_TEN from DSHS s join LOP_HOC l on l.ID = "
    "s.ID_LOP "
    "left join KHOI_LOP k on k.ID = l.ID_KHOI_LOP where s.THANG = :pthang and l.NAM = :pnam "
    "order by k.STT nulls last, k.KHOI, l.LOP, l.ID, s.HO_TEN, s.ID";
} // namespace

QString foldForSearch(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    bool space = false;
    for (const QChar ch : decomposed) {
        if (ch.category() == QChar::Mark_NonSpacing)
            continue;
        if (ch.isSpace()) {
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out += QLatin1Char(' ');
        space = false;
        // đ and Đ have no decomposition of their own.
        if (ch == QChar(0x0111) || ch == QChar(0x0110))
            out += QLatin1Char('d');
        else
            out += ch.toLower();
    }
    return out;
}

void StudentSearchIndex::load(Connection& con, int nam, const QString& thang) {
    m_entries.clear();
    const QueryResult r = con.query(sqlText(kStudentsOfMonth), {{"pthang", thang}, {"pnam", nam}});
    m_entries.reserve(r.rows.size());
    for (const Row& row : r.rows) {
        Entry e;
        e.student = {row[0].toLongLong(), row[1].toLongLong(), row[2].toLongLong(), row[3].toString(),
                     row[4].toString()};
        e.code = foldForSearch(e.student.code);
        e.name = QLatin1Char(' ') + foldForSearch(e.student.name);
        m_entries << e;
    }
    m_nam = nam;
    m_thang = thang;
    m_loaded = true;
}

QVector<StudentFound> StudentSearchIndex::find(const QString& text) const {
    const QString key = foldForSearch(text);
    if (key.isEmpty())
        return {};
    const QString wordStart = QLatin1Char(' ') + key;
    QVector<StudentFound> groups[4];
    for (const Entry& e : m_entries) {
        if (e.code == key)
            groups[0] << e.student;
        else if (e.code.startsWith(key))
            groups[1] << e.student;
        else if (e.name.contains(wordStart))
            groups[2] << e.student;
        else if (e.name.contains(key))
            groups[3] << e.student;
    }
    QVector<StudentFound> out;
    for (const QVector<StudentFound>& g : groups)
        out += g;
    return out;
}
