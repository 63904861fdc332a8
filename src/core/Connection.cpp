#include "Connection.h"

#include "ConnectionFailure.h"
#include "DatabaseLocation.h"
#include "DbError.h"
#include "EngineLockFolder.h"
#include "OfficeRoles.h"
#include "Platform.h"
#include "SchemaScript.h"
#include "TrialRestore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QSysInfo>
#include <QTime>

#include <firebird/Interface.h>

#include <cstring>
#include <vector>

using namespace Firebird;

namespace {

using GetMaster = IMaster* (*)();

QString s_loadedFrom;
bool s_signalsLeftToProgram = false;

// The engine asks this before every shutdown; only its own reaction to a signal is turned down.
int refuseSignalShutdown(const int reason, const int, void*) {
    return reason == fb_shutrsn_signal ? 1 : 0;
}

void refuseSignalShutdownIn(QLibrary& lib) {
    auto set = reinterpret_cast<decltype(&fb_shutdown_callback)>(lib.resolve("fb_shutdown_callback"));
    if (!set) {
        qWarning("The client library has no fb_shutdown_callback: a signal may shut the engine down");
        return;
    }
    ISC_STATUS_ARRAY status = {};
    if (set(status, refuseSignalShutdown, fb_shut_confirmation, nullptr) != 0)
        qWarning("The client library refused fb_shutdown_callback: a signal may shut the engine down");
}

// Our own lock directory: the engine's default (/tmp/firebird) may belong to another user. One named by
// FIREBIRD_LOCK is the administrator's choice and used as it is.
void chooseLockDirectory() {
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString dir = enginelock::prepareFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
}

IMaster* master(const QString& clientLibrary) {
    static IMaster* m = nullptr;
    if (m)
        return m;
    chooseLockDirectory();
    QStringList candidates;
    if (!clientLibrary.isEmpty() && QFileInfo::exists(clientLibrary))
        candidates << clientLibrary;
    candidates << QStringLiteral("libfbclient.so.2") << QStringLiteral("libfbclient.so")
               << QStringLiteral("fbclient");
    QString errors;
    for (const QString& name : candidates) {
        auto* lib = new QLibrary(name);
        lib->setLoadHints(QLibrary::ExportExternalSymbolsHint);
        if (lib->load()) {
            if (auto fn = reinterpret_cast<GetMaster>(lib->resolve("fb_get_master_interface"))) {
                if (s_signalsLeftToProgram)
                    refuseSignalShutdownIn(
                        *lib); // before the first call into the library installs its handler
                m = fn();
                s_loadedFrom = name;
                return m; // the library stays loaded for the whole run
            }
        }
        errors += lib->errorString() + QLatin1Char('\n');
        delete lib;
    }
    throw DbError(QStringLiteral("Không nạp được thư viện Firebird (fbclient).\n") + errors);
}

QString statusText(IStatus* st) {
    char buf[2048];
    master({})->getUtilInterface()->formatStatus(buf, sizeof(buf), st);
    return QString::fromUtf8(buf);
}

// What the engine's status vector says: every gds code (the primary one first), the text arguments of
// each, and the system's error number where it gave one.
DbError engineError(const FbException& e) {
    QVector<int> codes;
    QVector<QStringList> arguments;
    int osError = 0;
    const intptr_t* v = e.getStatus()->getErrors();
    while (v && v[0] != isc_arg_end) {
        switch (v[0]) {
        case isc_arg_gds:
            codes << int(v[1]);
            arguments.append(QStringList());
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
            if (!arguments.isEmpty())
                arguments.last() << QString::fromUtf8(reinterpret_cast<const char*>(v[1]));
            break;
        case isc_arg_cstring:
            if (!arguments.isEmpty())
                arguments.last() << QString::fromUtf8(reinterpret_cast<const char*>(v[2]), int(v[1]));
            break;
        case isc_arg_unix:
            osError = int(v[1]);
            break;
        default:
            break;
        }
        v += v[0] == isc_arg_cstring ? 3 : 2;
    }
    const DbError raw(statusText(e.getStatus()), codes, {}, arguments, osError);
    return connectionfailure::explainStatementFailure(raw);
}

// A statement that met another workstation's change of the same row: said in the office's words, the
// engine's own text kept as the details and its codes kept for the callers that run it again.
DbError statementError(const FbException& e) {
    DbError error = engineError(e);
    if (error.isConcurrentUpdate())
        return DbError(QStringLiteral("Không ghi được: dữ liệu này đang được sửa hoặc vừa được sửa trên máy "
                                      "khác. Hãy làm lại."),
                       error.gdsCodes(), error.message());
    return error;
}

[[noreturn]] void rethrow(const FbException& e) {
    throw engineError(e);
}

struct StatusHolder {
    engine::Owned<IStatus> raw;
    ThrowStatusWrapper st;
    StatusHolder() : raw(master({})->getStatus()), st(raw.get()) {}
};

const QDate kBaseDate(1858, 11, 17);

FieldInfo::Kind kindOf(unsigned type, int scale) {
    switch (type & ~1u) {
    case SQL_VARYING:
    case SQL_TEXT:
        return FieldInfo::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale < 0 ? FieldInfo::Float : FieldInfo::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldInfo::Float;
    case SQL_TYPE_DATE:
        return FieldInfo::Date;
    case SQL_TYPE_TIME:
        return FieldInfo::Time;
    case SQL_TIMESTAMP:
        return FieldInfo::DateTime;
    case SQL_BOOLEAN:
        return FieldInfo::Boolean;
    case SQL_BLOB:
        return FieldInfo::Blob;
    default:
        return FieldInfo::Other;
    }
}

double pow10(int n) {
    double r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters: every marker gets the value of its name, typed after the value given.

namespace {

// How one value travels in a message.
struct Shape {
    unsigned type = 0; // SQL_* without the nullable bit
    unsigned length = 0;
    bool operator==(const Shape&) const = default;
};

// Writes parameter values into the statement's input message. Names are resolved to marker positions
// once, when the statement is prepared, and the engine's description of the markers is read then too;
// the message is described anew only when the kinds of the values change.
class ParameterBinder {
public:
    void prepare(ThrowStatusWrapper* st, IMessageMetadata* declared, const QStringList& names) {
        m_declared.reset(declared);
        const int n = int(names.size());
        m_declaredShapes.resize(n);
        for (int i = 0; i < n; ++i)
            m_declaredShapes[i] = {declared->getType(st, unsigned(i)) & ~1u,
                                   declared->getLength(st, unsigned(i))};
        QHash<QString, int> slotOf;
        for (int i = 0; i < n; ++i) {
            const QString key = Params::key(names[i]);
            auto it = slotOf.constFind(key);
            if (it == slotOf.constEnd()) {
                it = slotOf.insert(key, int(m_slots.size()));
                m_slots.push_back({key, {}});
            }
            m_slots[*it].markers << i;
        }
        m_values.resize(n);
        m_texts.resize(n);
        m_shapes.resize(n);
    }

    // Fills the input message from params: each distinct name is looked for where it stood the last time, so
    // that values given in the same order every run are bound by position.
    void bind(ThrowStatusWrapper* st, const Params& params) {
        for (Slot& slot : m_slots) {
            const QVariant v = params.valueOfKey(slot.key, slot.hint);
            const bool isText = !v.isNull() && v.isValid() && !isNumberDateOrBool(v);
            const QByteArray text = isText ? v.toString().toUtf8() : QByteArray();
            for (int i : slot.markers) {
                m_values[i] = v;
                m_texts[i] = text;
                m_shapes[i] = shapeOf(v, m_declaredShapes[i], text);
            }
        }
        if (!m_meta || m_shapes != m_metaShapes)
            describe(st);
        std::fill(m_buf.begin(), m_buf.end(), 0);
        for (int i = 0; i < m_values.size(); ++i)
            write(i);
    }

    IMessageMetadata* metadata() const { return m_meta.get(); }
    unsigned char* buffer() { return m_buf.data(); }

private:
    struct Slot {
        QString key;          // Params::key of the name
        QVector<int> markers; // 0-based marker positions carrying it
        int hint = -1;        // where the name stood in the values last given
    };

    static bool isNumberDateOrBool(const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return true;
        default:
            return false;
        }
    }

    // A null keeps the type the engine declared; any other value is sent as what it is.
    static Shape shapeOf(const QVariant& v, const Shape& declared, const QByteArray& text) {
        if (v.isNull() || !v.isValid())
            return declared;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            return {SQL_INT64, 8};
        case QMetaType::Double:
        case QMetaType::Float:
            return {SQL_DOUBLE, 8};
        case QMetaType::Bool:
            return {SQL_BOOLEAN, 1};
        case QMetaType::QDate:
            return {SQL_TYPE_DATE, 4};
        case QMetaType::QDateTime:
            return {SQL_TIMESTAMP, 8};
        default:
            return {SQL_VARYING, unsigned(qMax<qsizetype>(1, text.size()))};
        }
    }

    void describe(ThrowStatusWrapper* st) {
        engine::Owned<IMetadataBuilder> b(m_declared->getBuilder(st));
        for (int i = 0; i < m_shapes.size(); ++i) {
            b->setType(st, unsigned(i), m_shapes[i].type | 1u);
            b->setLength(st, unsigned(i), m_shapes[i].length);
            b->setScale(st, unsigned(i), 0);
            if (m_shapes[i].type == SQL_VARYING || m_shapes[i].type == SQL_TEXT)
                b->setCharSet(st, unsigned(i), 4);
        }
        m_meta.reset(b->getMetadata(st));
        m_metaShapes = m_shapes;
        m_buf.assign(m_meta->getMessageLength(st), 0);
        m_offsets.resize(m_shapes.size());
        m_nullOffsets.resize(m_shapes.size());
        for (int i = 0; i < m_shapes.size(); ++i) {
            m_offsets[i] = m_meta->getOffset(st, unsigned(i));
            m_nullOffsets[i] = m_meta->getNullOffset(st, unsigned(i));
        }
    }

    void write(int i) {
        const QVariant& v = m_values[i];
        const short isNull = (v.isNull() || !v.isValid()) ? -1 : 0;
        std::memcpy(&m_buf[m_nullOffsets[i]], &isNull, sizeof isNull);
        if (isNull)
            return;
        unsigned char* p = &m_buf[m_offsets[i]];
        switch (m_shapes[i].type) {
        case SQL_INT64: {
            const qint64 x = v.toLongLong();
            std::memcpy(p, &x, 8);
            break;
        }
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(p, &x, 8);
            break;
        }
        case SQL_BOOLEAN:
            *p = v.toBool() ? 1 : 0;
            break;
        case SQL_TYPE_DATE: {
            const ISC_DATE x = ISC_DATE(kBaseDate.daysTo(v.toDate()));
            std::memcpy(p, &x, 4);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = ISC_DATE(kBaseDate.daysTo(dt.date()));
            ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay() * 10);
            std::memcpy(p, &ts, 8);
            break;
        }
        default: {
            const QByteArray& t = m_texts[i];
            const unsigned short l = static_cast<unsigned short>(t.size());
            std::memcpy(p, &l, 2);
            std::memcpy(p + 2, t.constData(), size_t(t.size()));
            break;
        }
        }
    }

    engine::Owned<IMessageMetadata> m_declared; // the markers as the engine described them
    QVector<Shape> m_declaredShapes;
    QVector<Slot> m_slots;
    engine::Owned<IMessageMetadata> m_meta; // the markers typed after the values last given
    QVector<Shape> m_metaShapes;
    QVector<unsigned> m_offsets, m_nullOffsets;
    std::vector<unsigned char> m_buf;
    // Per run, one entry per marker.
    QVector<QVariant> m_values;
    QVector<QByteArray> m_texts;
    QVector<Shape> m_shapes;
};

// Reads a text blob whole.
QString readTextBlob(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    engine::Owned<IBlob> blob(att->openBlob(st, tra, &id, 0, nullptr));
    QByteArray data;
    char seg[4096];
    unsigned got = 0;
    for (;;) {
        const int r = blob->getSegment(st, sizeof seg, seg, &got);
        if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
            break;
        data.append(seg, int(got));
    }
    blob->close(st);
    blob.disown(); // closing ended it
    return QString::fromUtf8(data);
}

// Turns the fetched output message into a row of values. The columns' places are read once, when the
// statement is prepared.
class RowDecoder {
public:
    // Describes the columns for the caller and remembers where each one sits in the message.
    QVector<FieldInfo> prepare(ThrowStatusWrapper* st, IMessageMetadata* out) {
        const unsigned n = out->getCount(st);
        QVector<FieldInfo> fields(static_cast<qsizetype>(n));
        m_columns.resize(int(n));
        for (unsigned i = 0; i < n; ++i) {
            FieldInfo& f = fields[int(i)];
            f.name = QString::fromUtf8(out->getAlias(st, i));
            f.relation = QString::fromUtf8(out->getRelation(st, i));
            f.origin = QString::fromUtf8(out->getField(st, i));
            f.scale = out->getScale(st, i);
            const unsigned type = out->getType(st, i);
            f.kind = kindOf(type, f.scale);
            f.length = int(out->getLength(st, i));
            if (f.kind == FieldInfo::Text) {
                const unsigned cs = out->getCharSet(st, i);
                // UTF8 columns count four bytes a character; a collation sits in the high byte.
                f.length /= ((cs & 0xFFu) == 4 ? 4 : 1);
            }
            m_columns[int(i)] = {out->getOffset(st, i), out->getNullOffset(st, i), type & ~1u,
                                 out->getLength(st, i), f.scale};
        }
        m_bufferLength = out->getMessageLength(st);
        return fields;
    }

    unsigned bufferLength() const { return m_bufferLength; }

    Row decode(const unsigned char* buf, ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra) const {
        Row row(int(m_columns.size()));
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column& col = m_columns[c];
            short isNull;
            std::memcpy(&isNull, buf + col.nullOffset, sizeof isNull);
            if (!isNull)
                row[c] = value(col, buf + col.offset, st, att, tra);
        }
        return row;
    }

private:
    struct Column {
        unsigned offset = 0, nullOffset = 0, type = 0, length = 0;
        int scale = 0;
    };

    static QVariant value(const Column& col, const unsigned char* p, ThrowStatusWrapper* st, IAttachment* att,
                          ITransaction* tra) {
        switch (col.type) {
        case SQL_VARYING: {
            unsigned short l;
            std::memcpy(&l, p, 2);
            return QString::fromUtf8(reinterpret_cast<const char*>(p + 2), l);
        }
        case SQL_TEXT: {
            // CHAR comes back without its padding.
            int l = int(col.length);
            while (l > 0 && p[l - 1] == ' ')
                --l;
            return QString::fromUtf8(reinterpret_cast<const char*>(p), l);
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 x = 0;
            if (col.type == SQL_SHORT) {
                qint16 s;
                std::memcpy(&s, p, 2);
                x = s;
            } else if (col.type == SQL_LONG) {
                qint32 s;
                std::memcpy(&s, p, 4);
                x = s;
            } else {
                std::memcpy(&x, p, 8);
            }
            if (col.scale < 0)
                return double(x) / pow10(-col.scale);
            return x;
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, p, 4);
            return double(x);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, p, 8);
            return x;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, p, 4);
            return kBaseDate.addDays(x);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, p, 4);
            return QTime::fromMSecsSinceStartOfDay(int(x / 10));
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x;
            std::memcpy(&x, p, 8);
            return QDateTime(kBaseDate.addDays(x.timestamp_date),
                             QTime::fromMSecsSinceStartOfDay(int(x.timestamp_time / 10)));
        }
        case SQL_BOOLEAN:
            return bool(*p);
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            return readTextBlob(st, att, tra, id);
        }
        default:
            return {};
        }
    }

    QVector<Column> m_columns;
    unsigned m_bufferLength = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// One prepared statement with its buffers.

struct PreparedStatement::Impl {
    PositionalSql sql;
    engine::Owned<IStatement> stmt;
    engine::Owned<IMessageMetadata> outMeta;
    ParameterBinder binder;
    RowDecoder decoder;
    QVector<FieldInfo> fields;
    std::vector<unsigned char> outBuf;
    bool returnsRows = false;

    ~Impl() { release(); }
    void release() {
        if (stmt) {
            try {
                StatusHolder h;
                stmt->free(&h.st);
                stmt.disown(); // freeing ended it
            } catch (...) {
            }
            stmt.reset();
        }
        outMeta.reset();
        binder = ParameterBinder();
    }
};

PreparedStatement::PreparedStatement(Connection& con, const QString& namedSql, bool raw)
    : m_con(con), d(std::make_unique<Impl>()) {
    if (raw)
        d->sql.sql = namedSql;
    else
        d->sql = toPositional(namedSql);
    bool autoCommit = false;
    ITransaction* tra = m_con.currentTransaction(autoCommit);
    try {
        StatusHolder h;
        const QByteArray text = d->sql.sql.toUtf8();
        d->stmt.reset(m_con.attachment()->prepare(&h.st, tra, 0, text.constData(), SQL_DIALECT_V6,
                                                  IStatement::PREPARE_PREFETCH_METADATA));
        d->binder.prepare(&h.st, d->stmt->getInputMetadata(&h.st), d->sql.names);
        d->outMeta.reset(d->stmt->getOutputMetadata(&h.st));
        d->fields = d->decoder.prepare(&h.st, d->outMeta.get());
        d->outBuf.resize(d->decoder.bufferLength());
        const unsigned type = d->stmt->getType(&h.st);
        d->returnsRows = d->fields.size() > 0 &&
                         (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd);
        m_con.finishAuto(autoCommit, true);
    } catch (const FbException& e) {
        const DbError error = engineError(e);
        d->release();
        m_con.finishAuto(autoCommit, false);
        throw error;
    }
}

PreparedStatement::~PreparedStatement() = default;

void PreparedStatement::free() {
    d->release();
}

QueryResult PreparedStatement::execute() {
    if (!d->stmt)
        throw DbError(QStringLiteral("Câu lệnh đã được giải phóng."));
    bool autoCommit = false;
    ITransaction* tra = m_con.currentTransaction(autoCommit);
    QueryResult result;
    result.fields = d->fields;
    try {
        StatusHolder h;
        d->binder.bind(&h.st, m_params);
        if (d->returnsRows) {
            engine::Owned<IResultSet> rs(d->stmt->openCursor(&h.st, tra, d->binder.metadata(),
                                                             d->binder.buffer(), d->outMeta.get(), 0));
            unsigned char* buf = d->outBuf.data();
            IAttachment* att = m_con.attachment();
            while (rs->fetchNext(&h.st, buf) == IStatus::RESULT_OK)
                result.rows.push_back(d->decoder.decode(buf, &h.st, att, tra));
            rs->close(&h.st);
            rs.disown(); // closing ended it
        } else {
            d->stmt->execute(&h.st, tra, d->binder.metadata(), d->binder.buffer(), nullptr, nullptr);
            result.rowsWritten = qint64(d->stmt->getAffectedRecords(&h.st));
        }
    } catch (const FbException& e) {
        const DbError error = statementError(e);
        m_con.finishAuto(autoCommit, false);
        throw error;
    }
    m_con.finishAuto(autoCommit, true);
    return result;
}

// ---------------------------------------------------------------------------------------------

Connection::Connection() = default;

void Connection::leaveSignalsToProgram() {
    s_signalsLeftToProgram = true;
}

Connection::~Connection() {
    try {
        close();
    } catch (...) {
    }
}

bool Connection::isOpen() const {
    return bool(m_att);
}

void Connection::open() {
    if (m_att)
        return;
    if (!m_refusal.isEmpty())
        throw DbError(m_refusal);
    attach(m_askedRole);
    try {
        // A role is only taken at attachment: the user's own is found, then attached with.
        if (m_askedRole.isEmpty() && DatabaseLocation::isServerString(m_database))
            if (const QString granted = grantedOfficeRole(); !granted.isEmpty()) {
                close();
                attach(granted);
            }
        m_role = scalar(QStringLiteral("select trim(CURRENT_ROLE) from RDB$DATABASE")).toString().toUpper();
        if (m_role == QLatin1String("NONE"))
            m_role.clear();
    } catch (const AppError&) {
        close();
        throw;
    }
}

QString Connection::grantedOfficeRole() {
    QStringList granted;
    for (const Row& r : query(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$USER_PRIVILEGES where "
                                             "RDB$PRIVILEGE = 'M' and RDB$USER = CURRENT_USER"))
                            .rows)
        granted << r.value(0).toString();
    return officeroles::highest(granted);
}

void Connection::attach(const QString& role) {
    IMaster* m = master(m_clientLibrary);
    StatusHolder h;
    try {
        engine::Owned<IXpbBuilder> dpb(
            m->getUtilInterface()->getXpbBuilder(&h.st, IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(&h.st, isc_dpb_user_name, m_user.toUtf8().constData());
        if (!m_password.isEmpty())
            dpb->insertString(&h.st, isc_dpb_password, m_password.toUtf8().constData());
        if (!role.isEmpty())
            dpb->insertString(&h.st, isc_dpb_sql_role_name, role.toUtf8().constData());
        dpb->insertString(&h.st, isc_dpb_lc_ctype, "UTF8");
        const QByteArray path = QFile::encodeName(m_database);
        m_att.reset(m->getDispatcher()->attachDatabase(&h.st, path.constData(), dpb->getBufferLength(&h.st),
                                                       dpb->getBuffer(&h.st)));
    } catch (const FbException& e) {
        throw connectionfailure::explainOpenFailure(engineError(e));
    }
    // The embedded engine knows no user but the one named at attaching (any name goes there), nor any
    // computer: the journal's triggers take both from the session instead. A server's users are its own.
    if (!DatabaseLocation::isServerString(m_database))
        query(
            QStringLiteral(
                "select rdb$set_context('USER_SESSION', 'TAVO_NGUOI', nullif(cast(:u as varchar(63)), '')), "
                "rdb$set_context('USER_SESSION', 'TAVO_MAY', nullif(cast(:m as varchar(255)), '')) from "
                "rdb$database"),
            {{"u", platform::computerUserName().left(63)}, {"m", QSysInfo::machineHostName().left(255)}});
}

void Connection::close() {
    if (!m_att)
        return;
    StatusHolder h;
    try {
        if (m_tra) {
            m_tra->rollback(&h.st);
            m_tra.disown(); // the rollback ended it
        }
        m_att->detach(&h.st);
        m_att.disown(); // detaching ended it
    } catch (const FbException& e) {
        qWarning().noquote() << "Closing the database failed:" << statusText(e.getStatus());
    }
    m_tra.reset();
    m_att.reset();
    m_role.clear();
}

void Connection::dropDatabase() {
    IAttachment* att = attachment();
    StatusHolder h;
    try {
        if (m_tra) {
            m_tra->rollback(&h.st);
            m_tra.disown(); // the rollback ended it
        }
        att->dropDatabase(&h.st);
        m_att.disown(); // dropping ended it
    } catch (const FbException& e) {
        rethrow(e);
    }
}

IAttachment* Connection::attachment() {
    open();
    return m_att.get();
}

ITransaction* Connection::currentTransaction(bool& autoCommit) {
    IAttachment* att = attachment();
    if (m_tra) {
        autoCommit = false;
        return m_tra.get();
    }
    autoCommit = true;
    StatusHolder h;
    try {
        m_tra.reset(att->startTransaction(&h.st, 0, nullptr));
    } catch (const FbException& e) {
        rethrow(e);
    }
    return m_tra.get();
}

void Connection::finishAuto(bool autoCommit, bool ok) {
    if (!autoCommit || !m_tra)
        return;
    engine::Owned<ITransaction> tra(m_tra.disown());
    StatusHolder h;
    try {
        if (ok)
            tra->commit(&h.st);
        else
            tra->rollback(&h.st);
        tra.disown(); // committing or rolling back ended it
    } catch (const FbException& e) {
        if (!ok) {
            // The statement's own error is on its way to the user; this one only to the log.
            qWarning().noquote() << "Rollback failed:" << statusText(e.getStatus());
            return;
        }
        try {
            StatusHolder h2;
            tra->rollback(&h2.st);
            tra.disown();
        } catch (const FbException& e2) {
            qWarning().noquote() << "Rollback after a failed commit failed:" << statusText(e2.getStatus());
        }
        rethrow(e);
    }
}

QueryResult Connection::query(const QString& namedSql, const Params& params) {
    PreparedStatement st(*this, namedSql);
    st.params() = params;
    return st.execute();
}

qint64 Connection::execute(const QString& namedSql, const Params& params) {
    return query(namedSql, params).rowsWritten;
}

QVariant Connection::scalar(const QString& namedSql, const Params& params) {
    const QueryResult r = query(namedSql, params);
    return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
}

void Connection::executeRaw(const QString& sql) {
    PreparedStatement st(*this, sql, true);
    st.execute();
}

qint64 Connection::drawIds(qint64 count) {
    const QueryResult r =
        query(QStringLiteral("select gen_id(GEN_ID, %1) as ID from rdb$database").arg(count));
    return r.rows.value(0).value(0).toLongLong() - count + 1;
}

void Connection::beginTransaction() {
    if (m_tra)
        throw DbError(QStringLiteral("Một giao dịch đang mở."));
    IAttachment* att = attachment();
    StatusHolder h;
    try {
        m_tra.reset(att->startTransaction(&h.st, 0, nullptr));
    } catch (const FbException& e) {
        rethrow(e);
    }
}

namespace {
// SET TRANSACTION executed without a transaction returns the one it starts.
ITransaction* startTransaction(IAttachment* att, const QString& setTransaction) {
    StatusHolder h;
    try {
        return att->execute(&h.st, nullptr, 0, setTransaction.toUtf8().constData(), SQL_DIALECT_V6, nullptr,
                            nullptr, nullptr, nullptr);
    } catch (const FbException& e) {
        rethrow(e);
    }
}
} // namespace

void Connection::beginTransaction(const QString& setTransaction) {
    if (m_tra)
        throw DbError(QStringLiteral("Một giao dịch đang mở."));
    m_tra.reset(startTransaction(attachment(), setTransaction));
}

TableReservation::TableReservation(Connection& con, const QString& setTransaction)
    : m_tra(startTransaction(con.attachment(), setTransaction)) {}

TableReservation::~TableReservation() {
    if (!m_tra)
        return;
    StatusHolder h;
    try {
        m_tra->rollback(&h.st);
        m_tra.disown(); // rolling back ended it
    } catch (const FbException& e) {
        qWarning().noquote() << "Ending a table reservation failed:" << statusText(e.getStatus());
    }
}

void Connection::commit() {
    if (!m_tra)
        return;
    StatusHolder h;
    try {
        m_tra->commit(&h.st);
        m_tra.disown(); // committing ended it
    } catch (const FbException& e) {
        rethrow(e);
    }
}

void Connection::rollback() {
    if (!m_tra)
        return;
    engine::Owned<ITransaction> tra(m_tra.disown());
    StatusHolder h;
    try {
        tra->rollback(&h.st);
        tra.disown(); // rolling back ended it
    } catch (const FbException& e) {
        rethrow(e);
    }
}

bool Connection::inTransaction() const {
    return bool(m_tra);
}

Transaction::~Transaction() {
    if (m_done)
        return;
    try {
        m_con.rollback();
    } catch (const AppError& e) {
        qWarning().noquote() << "Rollback of an unfinished step failed:" << e.message();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Rollback of an unfinished step failed:" << e.what();
    }
}

void Connection::createDatabase(const QString& path, const QString& userName, const QString& password,
                                const QString& clientLibrary) {
    createDatabaseFromScript(path, schema::script(), userName, password, clientLibrary);
}

void Connection::createDatabaseFromScript(const QString& path, const QString& script, const QString& userName,
                                          const QString& password, const QString& clientLibrary) {
    // A file on a server is the server's to check and place; the engine refuses to overwrite it too.
    if (!DatabaseLocation::isServerString(path)) {
        if (QFileInfo::exists(path))
            throw DbError(QStringLiteral("Tệp cơ sở dữ liệu đã có: %1").arg(path));
        QDir().mkpath(QFileInfo(path).absolutePath());
    }

    IMaster* m = master(clientLibrary);
    StatusHolder h;
    engine::Owned<IAttachment> att;
    try {
        engine::Owned<IXpbBuilder> dpb(
            m->getUtilInterface()->getXpbBuilder(&h.st, IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(&h.st, isc_dpb_user_name, userName.toUtf8().constData());
        if (!password.isEmpty())
            dpb->insertString(&h.st, isc_dpb_password, password.toUtf8().constData());
        dpb->insertString(&h.st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertString(&h.st, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&h.st, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&h.st, isc_dpb_page_size, 8192);
        const QByteArray p = QFile::encodeName(path);
        att.reset(m->getDispatcher()->createDatabase(&h.st, p.constData(), dpb->getBufferLength(&h.st),
                                                     dpb->getBuffer(&h.st)));
        platform::restrictToOwner(path); // before anything is written into it
        for (const QString& stmt : schema::statementsOf(script)) {
            if (stmt.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
                continue;
            // DDL commits statement by statement so later ones see earlier objects.
            engine::Owned<ITransaction> tra(att->startTransaction(&h.st, 0, nullptr));
            att->execute(&h.st, tra.get(), 0, stmt.toUtf8().constData(), SQL_DIALECT_V6, nullptr, nullptr,
                         nullptr, nullptr);
            tra->commit(&h.st);
            tra.disown(); // committing ended it
        }
        att->detach(&h.st);
        att.disown(); // detaching ended it
    } catch (const FbException& e) {
        const DbError error = engineError(e);
        if (att) {
            try {
                StatusHolder h2;
                att->dropDatabase(&h2.st);
                att.disown(); // dropping ended it
            } catch (const FbException& e2) {
                qWarning().noquote() << "Removing the half-made database failed:"
                                     << statusText(e2.getStatus());
            }
        }
        throw error;
    }
}

namespace {
// The services manager's backup, or its restore with these options (isc_spb_res_*).
void runServiceOf(const Connection& con, bool restore, int restoreOptions, const QString& database,
                  const QString& backupFile, const std::function<void(const QString&)>& onLine) {
    const QString location = con.database(), user = con.userName(), password = con.password();
    // The services manager of the engine that holds the file: "service_mgr" is the embedded engine's.
    QString manager = QStringLiteral("service_mgr");
    if (DatabaseLocation::isServerString(location)) {
        const DatabaseLocation server = DatabaseLocation::parse(location);
        manager = (server.port() ? QStringLiteral("%1/%2:").arg(server.host()).arg(server.port())
                                 : server.host() + QLatin1Char(':')) +
                  manager;
    }
    IMaster* m = master(con.clientLibrary());
    StatusHolder h;
    engine::Owned<IService> service;
    try {
        engine::Owned<IXpbBuilder> spb(
            m->getUtilInterface()->getXpbBuilder(&h.st, IXpbBuilder::SPB_ATTACH, nullptr, 0));
        spb->insertString(&h.st, isc_spb_user_name, user.toUtf8().constData());
        if (!password.isEmpty())
            spb->insertString(&h.st, isc_spb_password, password.toUtf8().constData());
        service.reset(m->getDispatcher()->attachServiceManager(
            &h.st, manager.toUtf8().constData(), spb->getBufferLength(&h.st), spb->getBuffer(&h.st)));
        engine::Owned<IXpbBuilder> start(
            m->getUtilInterface()->getXpbBuilder(&h.st, IXpbBuilder::SPB_START, nullptr, 0));
        const QByteArray db = QFile::encodeName(database);
        const QByteArray file = QFile::encodeName(backupFile);
        if (!restore) {
            start->insertTag(&h.st, isc_action_svc_backup);
            start->insertString(&h.st, isc_spb_dbname, db.constData());
            start->insertString(&h.st, isc_spb_bkp_file, file.constData());
            // Old record versions are the next sweep's work, not the backup's.
            start->insertInt(&h.st, isc_spb_options, isc_spb_bkp_no_garbage_collect);
        } else {
            start->insertTag(&h.st, isc_action_svc_restore);
            start->insertString(&h.st, isc_spb_bkp_file, file.constData());
            start->insertString(&h.st, isc_spb_dbname, db.constData());
            start->insertInt(&h.st, isc_spb_options, restoreOptions);
        }
        start->insertTag(&h.st, isc_spb_verbose);
        service->start(&h.st, start->getBufferLength(&h.st), start->getBuffer(&h.st));

        // The report comes a line at a time; an empty line ends it, and a failure is thrown by the query
        // that would have read past it.
        const unsigned char request[] = {isc_info_svc_line};
        std::vector<unsigned char> answer(16384);
        // A restore of a file cut short can end without an error status: its report just stops, or
        // says the backup is incomplete. A whole one always reports its last stage.
        bool restoreFinished = false, restoreIncomplete = false;
        for (;;) {
            service->query(&h.st, 0, nullptr, sizeof(request), request, unsigned(answer.size()),
                           answer.data());
            if (answer[0] != isc_info_svc_line)
                break;
            const int length = answer[1] | (answer[2] << 8);
            if (length == 0)
                break;
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(answer.data() + 3), length);
            restoreFinished =
                restoreFinished || line.contains(QLatin1String("finishing, closing, and going home"));
            restoreIncomplete = restoreIncomplete || line.contains(QLatin1String("Backup incomplete"));
            if (onLine)
                onLine(line);
        }
        service->detach(&h.st);
        service.disown(); // detaching ended it
        if (restore && (restoreIncomplete || !restoreFinished))
            throw DbError(QStringLiteral("The restore of %1 did not reach its end: the backup file is "
                                         "incomplete or damaged.")
                              .arg(backupFile));
    } catch (const FbException& e) {
        rethrow(e);
    }
}
} // namespace

void Connection::runService(ServiceAction action, const QString& database, const QString& backupFile,
                            const std::function<void(const QString&)>& onLine) const {
    runServiceOf(*this, action != ServiceAction::Backup,
                 action == ServiceAction::RestoreReplacing ? isc_spb_res_replace : isc_spb_res_create,
                 database, backupFile, onLine);
}

void trialRestore(const Connection& con, const QString& database, const QString& backupFile,
                  const std::function<void(const QString&)>& onLine) {
    runServiceOf(con, true, isc_spb_res_create | isc_spb_res_deactivate_idx, database, backupFile, onLine);
}
