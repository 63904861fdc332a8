// The engine reached without the program's data layer, for the benchmarks' floors: what the same work costs
// at the least.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QLibrary>
#include <QString>
#include <QStringList>
#include <firebird/Interface.h>
#include <vector>

class RawEngine {
public:
    // Each call below reports through m_st, a ThrowStatusWrapper, so any engine error is thrown as
    // an exception. A failed attach therefore leaves the constructor by throwing, and no
    // destructor runs for it. The connection is made as SYSDBA with UTF8 as its character set.
    // QFile::encodeName turns the path into the local 8-bit form that the client library expects.
    explicit RawEngine(const QString& path) : m_st(master()->getStatus()) {
        Firebird::IUtil* util = master()->getUtilInterface();
        Firebird::IXpbBuilder* dpb = util->getXpbBuilder(&m_st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&m_st, isc_dpb_lc_ctype, "UTF8");
        const QByteArray file = QFile::encodeName(path);
        m_att = master()->getDispatcher()->attachDatabase(&m_st, file.constData(),
                                                          dpb->getBufferLength(&m_st), dpb->getBuffer(&m_st));
        dpb->dispose();
    }
    // The attachment is detached while the status object that the call reports through still
    // exists; only then is that status disposed.
    ~RawEngine() {
        m_att->detach(&m_st);
        m_st.dispose();
    }
    RawEngine(const RawEngine&) = delete;
    RawEngine& operator=(const RawEngine&) = delete;

    // Runs the statements in one transaction and commits; rows are fetched and left undecoded.
    void run(const QStringList& statements) {
        // No parameter block is passed, so the transaction takes the engine's default settings.
        Firebird::ITransaction* tra = m_att->startTransaction(&m_st, 0, nullptr);
        for (const QString& text : statements) {
            const QByteArray sql = text.toUtf8();
            Firebird::IStatement* stmt = m_att->prepare(&m_st, tra, 0, sql.constData(), SQL_DIALECT_V6,
                                                        Firebird::IStatement::PREPARE_PREFETCH_METADATA);
            Firebird::IMessageMetadata* out = stmt->getOutputMetadata(&m_st);
            // A statement with output columns is treated as a query. Every row is fetched into one
            // buffer sized to the whole message and then dropped, so only the engine's own
            // fetching is timed. Any other statement is executed once.
            if (out->getCount(&m_st) > 0) {
                std::vector<unsigned char> buf(out->getMessageLength(&m_st));
                Firebird::IResultSet* rs = stmt->openCursor(&m_st, tra, nullptr, nullptr, out, 0);
                while (rs->fetchNext(&m_st, buf.data()) == Firebird::IStatus::RESULT_OK) {
                }
                rs->close(&m_st);
            } else {
                stmt->execute(&m_st, tra, nullptr, nullptr, nullptr, nullptr);
            }
            // Metadata and statement are released for each statement in turn, before the single
            // commit at the end.
            out->release();
            stmt->free(&m_st);
        }
        tra->commit(&m_st);
    }

private:
    static Firebird::IMaster* master() {
        // As a function-local static this runs once per process, on first use. It loads the client
        // library and resolves its entry point. The QLibrary object goes out of scope without
        // unload(), so the library stays loaded for the pointer returned.
        static Firebird::IMaster* m = [] {
            QLibrary lib(QStringLiteral("libfbclient.so.2"));
            lib.load();
            using Get = Firebird::IMaster* (*)();
            return reinterpret_cast<Get>(lib.resolve("fb_get_master_interface"))();
        }();
        return m;
    }
    Firebird::ThrowStatusWrapper m_st;
    Firebird::IAttachment* m_att = nullptr;
};
