#include "PasswordStore.h"

#ifdef TAVO_WITH_KEYCHAIN
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#endif

QString passwordAccount(const QString& userName, const QString& location) {
    return userName.trimmed().toUpper() + QLatin1Char('@') + location.trimmed();
}

#ifdef TAVO_WITH_KEYCHAIN
namespace {
const QString kService = QStringLiteral("TAVO");
// A keyring that hangs (a locked wallet nobody unlocks) must not hold the start-up forever.
constexpr int kKeyringTimeoutMs = 10000;

// Runs a keychain job to its end, or gives up after the time limit; true when it succeeded.
bool runJob(QKeychain::Job& job) {
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished] { finished = true; });
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

class KeychainPasswordStore : public PasswordStore {
public:
    QString read(const QString& account) override {
        QKeychain::ReadPasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(account);
        return runJob(job) ? job.textData() : QString();
    }
    bool write(const QString& account, const QString& password) override {
        QKeychain::WritePasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(account);
        job.setTextData(password);
        return runJob(job);
    }
    void remove(const QString& account) override {
        QKeychain::DeletePasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(account);
        runJob(job);
    }
};
} // namespace

std::unique_ptr<PasswordStore> desktopPasswordStore() {
    // A keyring that answers at all says "not found" for a key nobody wrote; anything else means none.
    QKeychain::ReadPasswordJob probe(kService);
    probe.setAutoDelete(false);
    probe.setKey(QStringLiteral("probe"));
    runJob(probe);
    if (probe.error() != QKeychain::NoError && probe.error() != QKeychain::EntryNotFound)
        return nullptr;
    return std::make_unique<KeychainPasswordStore>();
}
#else
std::unique_ptr<PasswordStore> desktopPasswordStore() {
    return nullptr;
}
#endif
