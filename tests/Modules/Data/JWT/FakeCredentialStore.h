#pragma once

#include "Modules/Data/JWT/JWTCredentialStore.h"

#include <QMap>
#include <QMutex>
#include <QSet>

// Credentials in memory; accounts in `failing` answer a failed read, and every read says no
// secret service runs while `unavailable` is set.
class FakeCredentialStore final : public JWTCredentialStore
{
public:
    Read read(const QString &account) override
    {
        QMutexLocker lock(&mutex);
        ++reads;
        if (unavailable)
            return {Read::Status::unavailable, QString()};
        if (failing.contains(account))
            return {Read::Status::failed, QString()};
        if (!items.contains(account))
            return {Read::Status::notFound, QString()};
        return {Read::Status::found, items.value(account)};
    }
    void write(const QString &account, const QString &value) override
    {
        QMutexLocker lock(&mutex);
        ++writes;
        items.insert(account, value);
    }
    void remove(const QString &account) override
    {
        QMutexLocker lock(&mutex);
        ++removals;
        items.remove(account);
    }

    QMutex mutex;
    QMap<QString, QString> items;
    QSet<QString> failing;
    bool unavailable = false;
    int reads = 0, writes = 0, removals = 0;
};
