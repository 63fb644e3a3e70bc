#pragma once

#include "platform/SecretStore.h"

#include <QHash>

// The tests' keyring: holds the secrets in memory, so that no test touches the desktop's.
class MemorySecretStore : public SecretStore {
public:
    QHash<QString, QString> values;

    QString read(const QString &key) override { return values.value(key); }
    void write(const QString &key, const QString &value) override { values.insert(key, value); }
    void remove(const QString &key) override { values.remove(key); }
};
