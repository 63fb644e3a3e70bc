#pragma once

#include <QString>

// Where the program keeps secrets (the online reporting's technical user): never in the
// database file, a log or a message. The program uses the desktop's keyring; tests hand
// the context a store of their own.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored value, empty when none is stored. Throws UserError when the store cannot be
    // reached.
    virtual QString read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};

// The desktop's keyring (Secret Service or KWallet) through QtKeychain, under the service
// name of this program.
class KeyringSecretStore : public SecretStore {
public:
    explicit KeyringSecretStore(QString service = QStringLiteral("szamla-online"));
    QString read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    QString m_service;
};
