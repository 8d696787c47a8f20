#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

// English fake data from the word lists and patterns among the resources (extracted from
// @faker-js/faker at build time). A pattern's "{name}" is filled from the pattern group or the
// list of that name, "#" with a digit and "?" with an upper-case letter.
class FakeDataSet final
{
public:
    struct Pattern
    {
        QString text;
        double weight = 1;
    };

    // The resource's data, read once; empty lists when it cannot be read.
    static const FakeDataSet &english();
    // From the resource's JSON form; nothing when it is not of that form.
    static std::optional<FakeDataSet> fromJSON(const QByteArray &bytes);

    [[nodiscard]] const QStringList *list(const QString &name) const;
    [[nodiscard]] const QList<Pattern> *patterns(const QString &name) const;
    [[nodiscard]] bool isEmpty() const { return m_lists.isEmpty(); }

private:
    QHash<QString, QStringList> m_lists;
    QHash<QString, QList<Pattern>> m_patterns;
};

// One generation's source of values. Not shared between threads.
class FakeDataGenerator final
{
public:
    // Seeded from the system's secure generator.
    explicit FakeDataGenerator(const FakeDataSet &data = FakeDataSet::english());
    FakeDataGenerator(const FakeDataSet &data, std::uint64_t seed);

    [[nodiscard]] QString firstName();
    [[nodiscard]] QString lastName();
    [[nodiscard]] QString email();
    [[nodiscard]] QString loremWord();
    [[nodiscard]] QString city();
    [[nodiscard]] QString streetName();
    // The street address, a space and the secondary address (an apartment or suite).
    [[nodiscard]] QString streetAddressWithSecondary();
    [[nodiscard]] QString state();
    [[nodiscard]] QString country();
    [[nodiscard]] QString postcode();
    // Uniform in [-90, 90) and [-180, 180).
    [[nodiscard]] double latitude();
    [[nodiscard]] double longitude();
    // A version 4 UUID in canonical upper-case form.
    [[nodiscard]] QString uuid();
    [[nodiscard]] bool boolean();
    // Uniform in [min, max], the whole signed 64-bit range allowed; min <= max.
    [[nodiscard]] std::int64_t integer(std::int64_t min, std::int64_t max);
    // Uniform in [0, span].
    [[nodiscard]] double real(double span);

    // Fills PATTERN as described above.
    [[nodiscard]] QString fill(QStringView pattern, int depth = 0);

private:
    [[nodiscard]] QString pick(const QStringList &list);
    [[nodiscard]] QString fromGroup(const QString &name);

    const FakeDataSet &m_data;
    std::mt19937_64 m_engine;
};
