#include "Connection.h"

#include "DbError.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QTime>

#include <firebird/Interface.h>

#include <cstring>
#include <unistd.h>

using namespace Firebird;

// The schema script is a resource of this static library: register it before use.
static void initSchemaResource() {
    Q_INIT_RESOURCE(schema);
}

namespace {

using GetMaster = IMaster* (*)();

QString s_loadedFrom;

// Our own lock directory: the engine's default (/tmp/firebird) may belong to another user.
void chooseLockDirectory() {
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString dir = QDir::tempPath() + QStringLiteral("/tavo-firebird-%1").arg(getuid());
    QDir().mkpath(dir);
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

int statusCode(IStatus* st) {
    const intptr_t* v = st->getErrors();
    return (v && v[0] == isc_arg_gds) ? int(v[1]) : 0;
}

[[noreturn]] void rethrow(const FbException& e) {
    throw DbError(statusText(e.getStatus()), statusCode(e.getStatus()));
}

struct StatusHolder {
    IStatus* raw;
    ThrowStatusWrapper st;
    StatusHolder() : raw(master({})->getStatus()), st(raw) {}
    ~StatusHolder() { raw->dispose(); }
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
// One prepared statement with its buffers.

struct PreparedStatement::Impl {
    PositionalSql sql;
    IStatement* stmt = nullptr;
    IMessageMetadata* inMeta = nullptr; // as the engine described the parameters
    IMessageMetadata* outMeta = nullptr;
    IMessageMetadata* bindMeta = nullptr; // parameters typed after the values given
    QVector<QPair<unsigned, unsigned>> bindShape;
    QVector<FieldInfo> fields;
    std::vector<unsigned char> outBuf;

    ~Impl() { release(); }
    void release() {
        try {
            StatusHolder h;
            if (stmt)
                stmt->free(&h.st);
        } catch (...) {
        }
        stmt = nullptr;
        for (IMessageMetadata** m : {&inMeta, &outMeta, &bindMeta}) {
            if (*m)
                (*m)->release();
            *m = nullptr;
        }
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
        d->stmt = m_con.attachment()->prepare(&h.st, tra, 0, text.constData(), SQL_DIALECT_V6,
                                              IStatement::PREPARE_PREFETCH_METADATA);
        d->inMeta = d->stmt->getInputMetadata(&h.st);
        d->outMeta = d->stmt->getOutputMetadata(&h.st);
        const unsigned n = d->outMeta->getCount(&h.st);
        d->fields.resize(int(n));
        for (unsigned i = 0; i < n; ++i) {
            FieldInfo& f = d->fields[int(i)];
            f.name = QString::fromUtf8(d->outMeta->getAlias(&h.st, i));
            f.relation = QString::fromUtf8(d->outMeta->getRelation(&h.st, i));
            f.origin = QString::fromUtf8(d->outMeta->getField(&h.st, i));
            f.scale = d->outMeta->getScale(&h.st, i);
            f.kind = kindOf(d->outMeta->getType(&h.st, i), f.scale);
            f.length = int(d->outMeta->getLength(&h.st, i));
            if (f.kind == FieldInfo::Text) {
                const unsigned cs = d->outMeta->getCharSet(&h.st, i);
                f.length /= (cs == 4 ? 4 : 1); // UTF8 columns count four bytes a character
            }
        }
        d->outBuf.resize(d->outMeta->getMessageLength(&h.st));
        m_con.finishAuto(autoCommit, true);
    } catch (const FbException& e) {
        const QString text = statusText(e.getStatus());
        const int code = statusCode(e.getStatus());
        d->release();
        m_con.finishAuto(autoCommit, false);
        throw DbError(text, code);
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
        IUtil* util = master({})->getUtilInterface();
        const int nIn = d->sql.names.size();
        QVector<QVariant> values(nIn);
        QVector<QByteArray> texts(nIn);
        QVector<QPair<unsigned, unsigned>> shape(nIn);
        for (int i = 0; i < nIn; ++i) {
            QVariant v = m_params.value(d->sql.names[i]);
            values[i] = v;
            unsigned type = d->inMeta->getType(&h.st, unsigned(i)) & ~1u;
            unsigned len = d->inMeta->getLength(&h.st, unsigned(i));
            if (!v.isNull() && v.isValid()) {
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Long:
                case QMetaType::Short:
                case QMetaType::UShort:
                    type = SQL_INT64;
                    len = 8;
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    type = SQL_DOUBLE;
                    len = 8;
                    break;
                case QMetaType::Bool:
                    type = SQL_BOOLEAN;
                    len = 1;
                    break;
                case QMetaType::QDate:
                    type = SQL_TYPE_DATE;
                    len = 4;
                    break;
                case QMetaType::QDateTime:
                    type = SQL_TIMESTAMP;
                    len = 8;
                    break;
                default:
                    texts[i] = v.toString().toUtf8();
                    type = SQL_VARYING;
                    len = unsigned(qMax<qsizetype>(1, texts[i].size()));
                    break;
                }
            }
            shape[i] = {type, len};
        }
        if (!d->bindMeta || shape != d->bindShape) {
            IMetadataBuilder* b = d->inMeta->getBuilder(&h.st);
            for (int i = 0; i < nIn; ++i) {
                b->setType(&h.st, unsigned(i), shape[i].first | 1u);
                b->setLength(&h.st, unsigned(i), shape[i].second);
                b->setScale(&h.st, unsigned(i), 0);
                if (shape[i].first == SQL_VARYING || shape[i].first == SQL_TEXT)
                    b->setCharSet(&h.st, unsigned(i), 4);
            }
            if (d->bindMeta)
                d->bindMeta->release();
            d->bindMeta = b->getMetadata(&h.st);
            b->release();
            d->bindShape = shape;
        }
        std::vector<unsigned char> inBuf(d->bindMeta->getMessageLength(&h.st), 0);
        for (int i = 0; i < nIn; ++i) {
            const unsigned off = d->bindMeta->getOffset(&h.st, unsigned(i));
            auto* nul = reinterpret_cast<short*>(&inBuf[d->bindMeta->getNullOffset(&h.st, unsigned(i))]);
            const QVariant& v = values[i];
            if (v.isNull() || !v.isValid()) {
                *nul = -1;
                continue;
            }
            *nul = 0;
            unsigned char* p = &inBuf[off];
            switch (shape[i].first) {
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
                const QByteArray& t = texts[i];
                const unsigned short l = static_cast<unsigned short>(t.size());
                std::memcpy(p, &l, 2);
                std::memcpy(p + 2, t.constData(), size_t(t.size()));
                break;
            }
            }
        }
        const bool hasRows =
            d->outMeta->getCount(&h.st) > 0 && (d->stmt->getType(&h.st) == isc_info_sql_stmt_select ||
                                                d->stmt->getType(&h.st) == isc_info_sql_stmt_select_for_upd);
        if (hasRows) {
            IResultSet* rs = d->stmt->openCursor(&h.st, tra, d->bindMeta, inBuf.data(), d->outMeta, 0);
            const int nOut = d->fields.size();
            QVector<unsigned> offs(nOut), nullOffs(nOut), types(nOut), lens(nOut);
            for (int c = 0; c < nOut; ++c) {
                offs[c] = d->outMeta->getOffset(&h.st, unsigned(c));
                nullOffs[c] = d->outMeta->getNullOffset(&h.st, unsigned(c));
                types[c] = d->outMeta->getType(&h.st, unsigned(c)) & ~1u;
                lens[c] = d->outMeta->getLength(&h.st, unsigned(c));
            }
            unsigned char* buf = d->outBuf.data();
            while (rs->fetchNext(&h.st, buf) == IStatus::RESULT_OK) {
                Row row(nOut);
                for (int c = 0; c < nOut; ++c) {
                    if (*reinterpret_cast<short*>(buf + nullOffs[c]))
                        continue;
                    const unsigned char* p = buf + offs[c];
                    const int scale = d->fields[c].scale;
                    switch (types[c]) {
                    case SQL_VARYING: {
                        unsigned short l;
                        std::memcpy(&l, p, 2);
                        row[c] = QString::fromUtf8(reinterpret_cast<const char*>(p + 2), l);
                        break;
                    }
                    case SQL_TEXT: {
                        int l = int(lens[c]);
                        while (l > 0 && p[l - 1] == ' ')
                            --l;
                        row[c] = QString::fromUtf8(reinterpret_cast<const char*>(p), l);
                        break;
                    }
                    case SQL_SHORT:
                    case SQL_LONG:
                    case SQL_INT64: {
                        qint64 x = 0;
                        if (types[c] == SQL_SHORT) {
                            qint16 s;
                            std::memcpy(&s, p, 2);
                            x = s;
                        } else if (types[c] == SQL_LONG) {
                            qint32 s;
                            std::memcpy(&s, p, 4);
                            x = s;
                        } else {
                            std::memcpy(&x, p, 8);
                        }
                        if (scale < 0)
                            row[c] = double(x) / pow10(-scale);
                        else
                            row[c] = x;
                        break;
                    }
                    case SQL_FLOAT: {
                        float x;
                        std::memcpy(&x, p, 4);
                        row[c] = double(x);
                        break;
                    }
                    case SQL_DOUBLE:
                    case SQL_D_FLOAT: {
                        double x;
                        std::memcpy(&x, p, 8);
                        row[c] = x;
                        break;
                    }
                    case SQL_TYPE_DATE: {
                        ISC_DATE x;
                        std::memcpy(&x, p, 4);
                        row[c] = kBaseDate.addDays(x);
                        break;
                    }
                    case SQL_TYPE_TIME: {
                        ISC_TIME x;
                        std::memcpy(&x, p, 4);
                        row[c] = QTime::fromMSecsSinceStartOfDay(int(x / 10));
                        break;
                    }
                    case SQL_TIMESTAMP: {
                        ISC_TIMESTAMP x;
                        std::memcpy(&x, p, 8);
                        row[c] = QDateTime(kBaseDate.addDays(x.timestamp_date),
                                           QTime::fromMSecsSinceStartOfDay(int(x.timestamp_time / 10)));
                        break;
                    }
                    case SQL_BOOLEAN:
                        row[c] = bool(*p);
                        break;
                    case SQL_BLOB: {
                        ISC_QUAD id;
                        std::memcpy(&id, p, sizeof id);
                        IBlob* blob = m_con.attachment()->openBlob(&h.st, tra, &id, 0, nullptr);
                        QByteArray data;
                        char seg[4096];
                        unsigned got = 0;
                        for (;;) {
                            const int r = blob->getSegment(&h.st, sizeof seg, seg, &got);
                            if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
                                break;
                            data.append(seg, int(got));
                        }
                        blob->close(&h.st);
                        row[c] = QString::fromUtf8(data);
                        break;
                    }
                    default:
                        break;
                    }
                }
                result.rows.push_back(std::move(row));
            }
            rs->close(&h.st);
        } else {
            d->stmt->execute(&h.st, tra, d->bindMeta, inBuf.data(), nullptr, nullptr);
        }
        Q_UNUSED(util);
    } catch (const FbException& e) {
        const QString text = statusText(e.getStatus());
        const int code = statusCode(e.getStatus());
        m_con.finishAuto(autoCommit, false);
        throw DbError(text, code);
    }
    m_con.finishAuto(autoCommit, true);
    return result;
}

// ---------------------------------------------------------------------------------------------

Connection::Connection() = default;

Connection::~Connection() {
    try {
        close();
    } catch (...) {
    }
}

bool Connection::isOpen() const {
    return m_att != nullptr;
}

void Connection::open() {
    if (m_att)
        return;
    IMaster* m = master(m_clientLibrary);
    StatusHolder h;
    try {
        IXpbBuilder* dpb = m->getUtilInterface()->getXpbBuilder(&h.st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&h.st, isc_dpb_user_name, m_user.toUtf8().constData());
        if (!m_password.isEmpty())
            dpb->insertString(&h.st, isc_dpb_password, m_password.toUtf8().constData());
        dpb->insertString(&h.st, isc_dpb_lc_ctype, "UTF8");
        const QByteArray path = QFile::encodeName(m_database);
        m_att = m->getDispatcher()->attachDatabase(&h.st, path.constData(), dpb->getBufferLength(&h.st),
                                                   dpb->getBuffer(&h.st));
        dpb->dispose();
    } catch (const FbException& e) {
        const QString text = statusText(e.getStatus());
        const int code = statusCode(e.getStatus());
        const bool busy = text.contains(QLatin1String("lock"), Qt::CaseInsensitive) ||
                          text.contains(QLatin1String("busy"), Qt::CaseInsensitive) ||
                          text.contains(QLatin1String("being used"), Qt::CaseInsensitive);
        if (busy && QFileInfo::exists(m_database))
            throw DbError(QStringLiteral("Cơ sở dữ liệu đang được mở trong một chương trình khác.\n") + text,
                          code);
        throw DbError(text, code);
    }
}

void Connection::close() {
    if (!m_att)
        return;
    StatusHolder h;
    try {
        if (m_tra) {
            m_tra->rollback(&h.st);
            m_tra = nullptr;
        }
        m_att->detach(&h.st);
    } catch (const FbException&) {
    }
    m_att = nullptr;
}

IAttachment* Connection::attachment() {
    open();
    return m_att;
}

ITransaction* Connection::currentTransaction(bool& autoCommit) {
    IAttachment* att = attachment();
    if (m_tra) {
        autoCommit = false;
        return m_tra;
    }
    autoCommit = true;
    StatusHolder h;
    try {
        m_tra = att->startTransaction(&h.st, 0, nullptr);
    } catch (const FbException& e) {
        rethrow(e);
    }
    return m_tra;
}

void Connection::finishAuto(bool autoCommit, bool ok) {
    if (!autoCommit || !m_tra)
        return;
    ITransaction* tra = m_tra;
    m_tra = nullptr;
    StatusHolder h;
    try {
        if (ok)
            tra->commit(&h.st);
        else
            tra->rollback(&h.st);
    } catch (const FbException& e) {
        if (ok) {
            try {
                StatusHolder h2;
                tra->rollback(&h2.st);
            } catch (...) {
            }
            rethrow(e);
        }
    }
}

QueryResult Connection::query(const QString& namedSql, const Params& params) {
    PreparedStatement st(*this, namedSql);
    st.params() = params;
    return st.execute();
}

void Connection::execute(const QString& namedSql, const Params& params) {
    query(namedSql, params);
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
        m_tra = att->startTransaction(&h.st, 0, nullptr);
    } catch (const FbException& e) {
        rethrow(e);
    }
}

void Connection::commit() {
    if (!m_tra)
        return;
    ITransaction* tra = m_tra;
    StatusHolder h;
    try {
        tra->commit(&h.st);
        m_tra = nullptr;
    } catch (const FbException& e) {
        rethrow(e);
    }
}

void Connection::rollback() {
    if (!m_tra)
        return;
    ITransaction* tra = m_tra;
    m_tra = nullptr;
    StatusHolder h;
    try {
        tra->rollback(&h.st);
    } catch (const FbException& e) {
        rethrow(e);
    }
}

bool Connection::inTransaction() const {
    return m_tra != nullptr;
}

namespace {
// Statements of the schema script: each ends with ';' at the end of a line; comments skipped.
QStringList schemaStatements(const QString& script) {
    QStringList out;
    QString current;
    QString text = script;
    // Drop block comments first.
    for (;;) {
        const qsizetype a = text.indexOf(QStringLiteral("/*"));
        if (a < 0)
            break;
        const qsizetype b = text.indexOf(QStringLiteral("*/"), a + 2);
        text.remove(a, (b < 0 ? text.size() : b + 2) - a);
    }
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("--")) || line.isEmpty())
            continue;
        current += line + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    return out;
}
} // namespace

void Connection::createDatabase(const QString& path, const QString& userName, const QString& password,
                                const QString& clientLibrary) {
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("Tệp cơ sở dữ liệu đã có: %1").arg(path));
    initSchemaResource();
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Không đọc được kịch bản tạo cơ sở dữ liệu."));
    const QString script = QString::fromUtf8(f.readAll());
    QDir().mkpath(QFileInfo(path).absolutePath());

    IMaster* m = master(clientLibrary);
    StatusHolder h;
    IAttachment* att = nullptr;
    try {
        IXpbBuilder* dpb = m->getUtilInterface()->getXpbBuilder(&h.st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&h.st, isc_dpb_user_name, userName.toUtf8().constData());
        if (!password.isEmpty())
            dpb->insertString(&h.st, isc_dpb_password, password.toUtf8().constData());
        dpb->insertString(&h.st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertString(&h.st, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&h.st, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&h.st, isc_dpb_page_size, 8192);
        const QByteArray p = QFile::encodeName(path);
        att = m->getDispatcher()->createDatabase(&h.st, p.constData(), dpb->getBufferLength(&h.st),
                                                 dpb->getBuffer(&h.st));
        dpb->dispose();
        for (const QString& stmt : schemaStatements(script)) {
            if (stmt.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
                continue;
            // DDL commits statement by statement so later ones see earlier objects.
            ITransaction* tra = att->startTransaction(&h.st, 0, nullptr);
            att->execute(&h.st, tra, 0, stmt.toUtf8().constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr,
                         nullptr);
            tra->commit(&h.st);
        }
        att->detach(&h.st);
    } catch (const FbException& e) {
        const QString text = statusText(e.getStatus());
        if (att) {
            try {
                StatusHolder h2;
                att->dropDatabase(&h2.st);
            } catch (...) {
            }
        }
        throw DbError(text);
    }
}
