#pragma once

#include <QHashFunctions>
#include <QString>

// A vendor's model as offered for token counting: the identifier sent in count requests (and
// kept under TokenProvider::selectedModelDefaultsKey()) and the name shown in the picker.
struct ProviderModel
{
    QString id;
    QString displayName;

    friend bool operator==(const ProviderModel &, const ProviderModel &) = default;
};

inline size_t qHash(const ProviderModel &model, size_t seed = 0)
{
    return qHashMulti(seed, model.id, model.displayName);
}
