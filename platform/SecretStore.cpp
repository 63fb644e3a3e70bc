#include "platform/SecretStore.h"

#include "data/DbError.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

// Runs a keyring job to its end; the window keeps painting meanwhile.
void runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

[[noreturn]] void keyringFailed(const QKeychain::Job &job)
{
    // The keyring's own text never holds the secret, only what went wrong.
    throw DbError(QStringLiteral("A jelszótároló (kulcstartó) nem érhető el: %1\n"
                                 "Indítsa el az asztali környezet kulcstartóját, majd próbálja újra.")
                      .arg(job.errorString()));
}

} // namespace

KeyringSecretStore::KeyringSecretStore(QString service) : m_service(std::move(service)) {}

QString KeyringSecretStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    runJob(job);
    if (job.error() == QKeychain::EntryNotFound)
        return {};
    if (job.error() != QKeychain::NoError)
        keyringFailed(job);
    return job.textData();
}

void KeyringSecretStore::write(const QString &key, const QString &value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    runJob(job);
    if (job.error() != QKeychain::NoError)
        keyringFailed(job);
}

void KeyringSecretStore::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    runJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        keyringFailed(job);
}
