#include "Absences.h"

#include "core/DbError.h"
#include "core/Flags.h"
#include "core/SqlText.h"
#include "core/moneyrules/Reduction.h"

#include <QSet>

namespace absences {

namespace {

// Billed items of the month that are charged by the session; an item of neither kind counts as one, as
// the collection sheet charges it by the session too.
constexpr char kSessionItems[] =
    "select d.ID, m.MA_KT, m.TEN_KT, m.VIET_TAT, d.SO_TIEN, d.SO_BUOI, m.MIEN_GIAM "
    "from DSKT d join DMKT m on m.ID = d.ID_DMKT "
    "where d.THANG = :pthang and m.NAM = :pnam and d.DANH_DAU = :C and m.SO_BUOI is distinct from :K "
    "order by m.MA_KT, d.ID";

// Missed sessions of lines flagged "C" of billed per-session items, with what the money given back needs.
constexpr char kMissedLines[] =
    "select s.ID, s.MSHS, s.ID_LOP, s.MIEN_GIAM, t.SO_BUOI_NGHI, t.SO_TIEN, m.MIEN_GIAM "
    "from DS_THU t join DSHS s on s.ID = t.ID_DSHS join LOP_HOC l on l.ID = s.ID_LOP "
    "join DSKT d on d.ID = t.ID_DSKT join DMKT m on m.ID = d.ID_DMKT "
    "where t.THANG = :pthang and s.THANG = :pthang and l.NAM = :pnam and m.NAM = :pnam "
    "and t.DANH_DAU = :C and d.DANH_DAU = :C and m.SO_BUOI is distinct from :K and t.SO_BUOI_NGHI > 0";
constexpr char kOfClass[] = " and s.ID_LOP = :pclass";
constexpr char kByStudent[] = " order by s.ID";

constexpr char kStudentsOfClass[] =
    "select s.ID, s.MSHS from DSHS s where s.ID_LOP = :pclass and s.THANG = :pthang order by s.MSHS, s.ID";
constexpr char kLinesOfClass[] =
    "select t.ID_DSHS, t.ID_DSKT, t.ID, t.SO_BUOI from DS_THU t join DSHS s on s.ID = t.ID_DSHS "
    "where s.ID_LOP = :pclass and s.THANG = :pthang and t.THANG = :pthang and t.DANH_DAU = :C order by t.ID";

constexpr char kWriteMissed[] = "update DS_THU set SO_BUOI_NGHI = :n where ID = :pID";

Params flags(Params p) {
    p.set(QStringLiteral("C"), QLatin1String(kYes));
    p.set(QStringLiteral("K"), QLatin1String(kNo));
    return p;
}

QString trimmedCode(const QVariant& v) {
    return v.toString().trimmed();
}

// Empty when `missed` may stand on a line charged `charged` sessions (`hasLine` false: no line).
QString missedProblem(qint64 missed, bool hasLine, qint64 charged, const QString& code,
                      const SessionItem& item) {
    if (!hasLine)
        return QStringLiteral("Học sinh %1 không nộp khoản %2 trong tháng: không nhập được số buổi nghỉ %3.")
            .arg(code, item.name)
            .arg(missed);
    if (missed < 0)
        return QStringLiteral("Số buổi nghỉ %1 của học sinh %2 (khoản %3) không được âm.")
            .arg(missed)
            .arg(code, item.name);
    if (missed > charged)
        return QStringLiteral("Số buổi nghỉ %1 của học sinh %2 (khoản %3) vượt quá số buổi thu %4.")
            .arg(missed)
            .arg(code, item.name)
            .arg(charged);
    return {};
}

} // namespace

qint64 mealMoneyGivenBack(qint64 missed, qint64 rate, qint64 reductionPercent, bool reducible) {
    const qint64 full = missed * rate;
    if (!reducible)
        return full;
    return full - moneyrules::percentOfRoundedHalfEven(reductionPercent, rate, missed);
}

QVector<SessionItem> sessionItemsOfMonth(Connection& con, int nam, const QString& thang) {
    QVector<SessionItem> items;
    const QueryResult r = con.query(
        sqlText(kSessionItems), flags({{QStringLiteral("pthang"), thang}, {QStringLiteral("pnam"), nam}}));
    for (const Row& row : r.rows) {
        SessionItem item;
        item.dsktId = row[0].toLongLong();
        item.code = row[1].toString();
        item.name = row[2].toString();
        item.shortName = row[3].toString();
        item.rate = row[4].isNull() ? 0 : row[4].toLongLong();
        item.standardSessions = row[5].isNull() ? 0 : row[5].toInt();
        item.reducible = row[6].toString() == QLatin1String(kYes);
        items.append(item);
    }
    return items;
}

QVector<StudentGivenBack> mealMoneyGivenBackOfMonth(Connection& con, int nam, const QString& thang,
                                                    qint64 classId) {
    QString sql = sqlText(kMissedLines);
    if (classId > 0)
        sql += sqlText(kOfClass);
    sql += sqlText(kByStudent);
    const QueryResult r = con.query(sql, flags({{QStringLiteral("pthang"), thang},
                                                {QStringLiteral("pnam"), nam},
                                                {QStringLiteral("pclass"), classId}}));
    QVector<StudentGivenBack> result;
    for (const Row& row : r.rows) {
        const qint64 student = row[0].toLongLong();
        if (result.isEmpty() || result.last().studentId != student)
            result.append({student, row[1].toString(), row[2].toLongLong(), 0, 0});
        StudentGivenBack& s = result.last();
        const qint64 missed = row[4].toLongLong();
        s.missed += int(missed);
        s.amount += mealMoneyGivenBack(missed, row[5].isNull() ? 0 : row[5].toLongLong(),
                                       moneyrules::reductionPercent(row[3]),
                                       row[6].toString() == QLatin1String(kYes));
    }
    return result;
}

QString missedField(int k) {
    return QStringLiteral("NGHI_%1").arg(k);
}

QString chargedField(int k) {
    return QStringLiteral("BUOI_%1").arg(k);
}

QString lineField(int k) {
    return QStringLiteral("LINE_%1").arg(k);
}

QString classSheetSql(const QVector<SessionItem>& items) {
    // The items' identifiers are written into the statement: the grid's columns are the month's items.
    QString sql = QStringLiteral("select s.ID, s.MSHS, s.HO_TEN");
    const QString line = QStringLiteral("from DS_THU t where t.ID_DSHS = s.ID and t.ID_DSKT = %1 and "
                                        "t.DANH_DAU = '%2'");
    for (int k = 1; k <= items.size(); ++k) {
        const QString of = line.arg(items[k - 1].dsktId).arg(QLatin1String(kYes));
        sql += QStringLiteral(", (select max(t.SO_BUOI_NGHI) %1) as %2").arg(of, missedField(k));
        sql += QStringLiteral(", (select max(coalesce(t.SO_BUOI, 0)) %1) as %2").arg(of, chargedField(k));
        sql += QStringLiteral(", (select max(t.ID) %1) as %2").arg(of, lineField(k));
    }
    sql += QStringLiteral(" from DSHS s where s.ID_LOP = :pID and s.THANG = :pthang order by s.MSHS, s.ID");
    return sql;
}

void checkMissed(const QVariant& missed, const QVariant& charged, const QString& studentCode,
                 const SessionItem& item) {
    if (missed.isNull() || !missed.isValid())
        return;
    const QString problem =
        missedProblem(missed.toLongLong(), !charged.isNull(), charged.toLongLong(), studentCode, item);
    if (!problem.isEmpty())
        throw AppError(problem);
}

PastedAbsences readPastedAbsences(const QList<QStringList>& lines, const QVector<SessionItem>& items,
                                  const QVector<StudentLines>& students, const QString& className) {
    PastedAbsences result;
    QHash<QString, int> studentOf;
    for (int i = 0; i < students.size(); ++i)
        studentOf.insert(students[i].code, i);
    QHash<QString, int> pastedAt; // code -> line it was pasted on
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        QStringList values;
        bool anything = false;
        for (const QString& v : lines[n]) {
            values << v.trimmed();
            anything = anything || !values.last().isEmpty();
        }
        if (!anything)
            continue;
        const QString at = QStringLiteral("Dòng %1: ").arg(lineNo);
        const QString code = values.value(0);
        if (code.isEmpty()) {
            result.problems << at + QStringLiteral("thiếu mã học sinh.");
            continue;
        }
        const auto found = studentOf.constFind(code);
        if (found == studentOf.constEnd()) {
            result.problems
                << at + QStringLiteral("mã học sinh \"%1\" không có trong lớp %2.").arg(code, className);
            continue;
        }
        if (pastedAt.contains(code)) {
            result.problems << at + QStringLiteral("mã học sinh \"%1\" đã có ở dòng %2.")
                                        .arg(code)
                                        .arg(pastedAt.value(code));
            continue;
        }
        pastedAt.insert(code, lineNo);
        int given = int(values.size()) - 1;
        while (given > items.size() && values[given].isEmpty())
            --given; // empty cells a spreadsheet copies past the last column
        if (given > items.size()) {
            result.problems << at + QStringLiteral(
                                        "có %1 số buổi nghỉ nhưng tháng này chỉ có %2 khoản thu theo buổi.")
                                        .arg(given)
                                        .arg(items.size());
            continue;
        }
        const StudentLines& student = students[*found];
        for (int k = 0; k < given; ++k) {
            const QString text = values[k + 1];
            const qint64 lineId = student.lineIds.value(k);
            if (text.isEmpty()) {
                if (lineId != 0)
                    result.updates.append({lineId, QVariant()});
                continue;
            }
            bool ok = false;
            const int missed = text.toInt(&ok);
            if (!ok) {
                result.problems << at + QStringLiteral("số buổi nghỉ \"%1\" của học sinh %2 (khoản %3) không "
                                                       "phải là số nguyên.")
                                            .arg(text, code, items[k].name);
                continue;
            }
            const QString problem =
                missedProblem(missed, lineId != 0, student.charged.value(k), code, items[k]);
            if (!problem.isEmpty()) {
                result.problems << at + problem;
                continue;
            }
            result.updates.append({lineId, missed});
        }
    }
    return result;
}

QString pasteRefusedMessage(const QStringList& problems) {
    constexpr int shown = 10;
    QStringList text = problems.mid(0, shown);
    if (problems.size() > shown)
        text << QStringLiteral("... và %1 giá trị khác.").arg(problems.size() - shown);
    text << QStringLiteral("Chưa ghi dòng nào: hãy sửa các giá trị trên rồi dán lại.");
    return text.join(u'\n');
}

QVector<StudentLines> studentLinesOfClass(Connection& con, const QString& thang, qint64 classId,
                                          const QVector<SessionItem>& items) {
    const Params p = flags({{QStringLiteral("pthang"), thang}, {QStringLiteral("pclass"), classId}});
    QVector<StudentLines> students;
    QHash<qint64, int> rowOf;
    for (const Row& r : con.query(sqlText(kStudentsOfClass), p).rows) {
        rowOf.insert(r[0].toLongLong(), int(students.size()));
        students.append({trimmedCode(r[1]), QVector<qint64>(items.size(), 0), QVector<int>(items.size(), 0)});
    }
    QHash<qint64, int> itemAt;
    for (int k = 0; k < items.size(); ++k)
        itemAt.insert(items[k].dsktId, k);
    for (const Row& r : con.query(sqlText(kLinesOfClass), p).rows) {
        const auto s = rowOf.constFind(r[0].toLongLong());
        const auto k = itemAt.constFind(r[1].toLongLong());
        if (s == rowOf.constEnd() || k == itemAt.constEnd())
            continue;
        StudentLines& student = students[*s];
        if (student.lineIds[*k] != 0)
            continue; // the first line wins, as in the collection sheet
        student.lineIds[*k] = r[2].toLongLong();
        student.charged[*k] = r[3].isNull() ? 0 : r[3].toInt();
    }
    return students;
}

void writeMissed(Connection& con, const QVector<MissedUpdate>& updates) {
    if (updates.isEmpty())
        return;
    Transaction tr(con, kWritesBalanceSources);
    {
        PreparedStatement write(con, sqlText(kWriteMissed));
        for (const MissedUpdate& u : updates) {
            write.setParam(QStringLiteral("n"), u.missed);
            write.setParam(QStringLiteral("pID"), u.lineId);
            write.execute();
        }
    }
    tr.commit();
}

} // namespace absences
