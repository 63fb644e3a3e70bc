/*
 * Runs QtKeychain read, write and delete jobs to completion under one service name. Each call
 * makes a job on the stack, waits for it in a local event loop through runJob(), and turns every
 * failure except a missing entry into a UserError whose Hungarian text tells the user how to
 * unlock or start the keyring.
 */
#include "platform/SecretStore.h"

#include "data/UserError.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

// Runs a keyring job to its end; the window keeps painting meanwhile.
void runJob(QKeychain::Job &job)
{
    // The job is a stack object owned by the caller, so it must not delete itself once finished.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

[[noreturn]] void keyringFailed(const QKeychain::Job &job)
{
    // The keyring's own text never holds the secret, only what went wrong; its bare
    // "Unknown error" tells the user nothing and is left out.
    const QString detail = job.errorString().trimmed();
    // Example: a detail of "Unknown error" or only blanks adds nothing; a detail of "Timeout" adds
    // " (Timeout)" to the message.
    const QString cause = detail.isEmpty() || detail == QLatin1String("Unknown error")
                              ? QString()
                              : QStringLiteral(" (%1)").arg(detail);
    // An access refusal (a locked keyring) gets the unlock hint; every other error is reported as
    // a keyring service that is not running.
    if (job.error() == QKeychain::AccessDenied)
        throw UserError(QStringLiteral("A jelszótároló (kulcstartó) nem engedte meg a hozzáférést%1.\n"
                                     "Oldja fel a kulcstartót (a bejelentkezési jelszavával), majd próbálja újra.")
                          .arg(cause));
    throw UserError(QStringLiteral("A jelszótároló (kulcstartó) nem érhető el%1: az asztali környezetben nem fut "
                                 "Secret Service szolgáltatás.\n"
                                 "Telepítse és indítsa el a „gnome-keyring” csomagot (KDE alatt a KWallet "
                                 "kulcstartót, „kwalletmanager”), jelentkezzen be újra, majd próbálja újra.")
                      .arg(cause));
}

} // namespace

KeyringSecretStore::KeyringSecretStore(QString service) : m_service(std::move(service)) {}

QString KeyringSecretStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    runJob(job);
    // A missing entry is the empty value the interface promises, not an error.
    if (job.error() == QKeychain::EntryNotFound)
        return {};
    if (job.error() != QKeychain::NoError)
        keyringFailed(job);
    // Reached only when the job succeeded.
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
    // Removing a key that is not stored counts as success, so remove() may be called more than
    // once for the same key.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        keyringFailed(job);
}
