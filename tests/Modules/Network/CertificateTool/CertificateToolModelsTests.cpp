#include "Modules/Network/CertificateTool/CertificateToolModels.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

CertificateDetails certificate(std::optional<qint64> fromOffset, std::optional<qint64> untilOffset)
{
    CertificateDetails details;
    details.id = details.sha256Fingerprint = QStringLiteral("AB");
    if (fromOffset)
        details.validFrom = kNow.addSecs(*fromOffset);
    if (untilOffset)
        details.validUntil = kNow.addSecs(*untilOffset);
    return details;
}

struct ValidityCase
{
    const char *name;
    std::optional<qint64> from;
    std::optional<qint64> until;
    CertificateValidity validity;
    std::optional<qint64> days;
};

// Names the case in test output.
[[maybe_unused]] void PrintTo(const ValidityCase &c, std::ostream *os) { *os << c.name; }

class Validity : public testing::TestWithParam<ValidityCase> { };

TEST_P(Validity, ClassifiesAgainstNowAndCountsDaysUp)
{
    const CertificateDetails details = certificate(GetParam().from, GetParam().until);
    EXPECT_EQ(details.validity(kNow), GetParam().validity);
    EXPECT_EQ(details.remainingDays(kNow), GetParam().days);
}

constexpr qint64 kDay = 86400;

INSTANTIATE_TEST_SUITE_P(
    Cases, Validity,
    testing::Values(
        ValidityCase {"StartsInOneSecond", 1, -10, CertificateValidity::notYetValid, 0},
        ValidityCase {"StartsLaterWithoutEnd", 1, std::nullopt, CertificateValidity::notYetValid, std::nullopt},
        ValidityCase {"NoDates", std::nullopt, std::nullopt, CertificateValidity::unknown, std::nullopt},
        ValidityCase {"NoStartFutureEnd", std::nullopt, 90 * kDay, CertificateValidity::valid, 90},
        ValidityCase {"ExactlyThirtyDays", -kDay, 30 * kDay, CertificateValidity::expiringSoon, 30},
        ValidityCase {"ThirtyDaysAndASecond", -kDay, 30 * kDay + 1, CertificateValidity::valid, 31},
        ValidityCase {"EndsOneSecondFromNow", -kDay, 1, CertificateValidity::expiringSoon, 1},
        ValidityCase {"EndsNow", -kDay, 0, CertificateValidity::expired, 0},
        ValidityCase {"EndedAnHourAgo", -kDay, -3600, CertificateValidity::expired, 0},
        ValidityCase {"EndedADayAndABitAgo", -10 * kDay, -kDay - 5, CertificateValidity::expired, -1}),
    [](const testing::TestParamInfo<ValidityCase> &info) { return std::string(info.param.name); });

TEST(RemainingDaysText, SaysDaysLeftOrHowLongAgo)
{
    using CertificatePresentation::remainingDaysText;
    EXPECT_EQ(remainingDaysText(1), QStringLiteral("1 day"));
    EXPECT_EQ(remainingDaysText(0), QStringLiteral("0 days"));
    EXPECT_EQ(remainingDaysText(45), QStringLiteral("45 days"));
    EXPECT_EQ(remainingDaysText(12345), QStringLiteral("12345 days"));
    EXPECT_EQ(remainingDaysText(-1), QStringLiteral("Expired 1 day ago"));
    EXPECT_EQ(remainingDaysText(-12), QStringLiteral("Expired 12 days ago"));
}

TEST(OverallStatus, PutsDateProblemsFirstThenTrust)
{
    using namespace CertificatePresentation;
    struct Case
    {
        CertificateDetails leaf;
        bool trusted;
        QString status;
        StatusTone tone;
    };
    const QList<Case> cases {
        {certificate(-kDay, 90 * kDay), true, QStringLiteral("Valid"), StatusTone::green},
        {certificate(-kDay, 90 * kDay), false, QStringLiteral("Not Trusted"), StatusTone::red},
        {certificate(-kDay, 10 * kDay), true, QStringLiteral("Expiring Soon"), StatusTone::orange},
        {certificate(-kDay, 10 * kDay), false, QStringLiteral("Not Trusted"), StatusTone::red},
        {certificate(-10 * kDay, -kDay), true, QStringLiteral("Expired"), StatusTone::red},
        {certificate(kDay, 10 * kDay), true, QStringLiteral("Not Valid Yet"), StatusTone::red},
        {certificate(std::nullopt, std::nullopt), false, QStringLiteral("Not Trusted"), StatusTone::secondary},
        {certificate(std::nullopt, std::nullopt), true, QStringLiteral("Unknown"), StatusTone::secondary},
    };
    for (const Case &c : cases) {
        CertificateInspectionResult result;
        result.isTrusted = c.trusted;
        EXPECT_EQ(overallStatus(result, c.leaf, kNow), c.status);
        EXPECT_EQ(overallStatusTone(result, c.leaf, kNow), c.tone) << c.status.toStdString();
    }
}

TEST(ModeAndErrors, HaveTheirTitlesAndMessages)
{
    EXPECT_EQ(certificateInspectorMode(QStringLiteral("local")), CertificateInspectorMode::local);
    EXPECT_EQ(certificateInspectorMode(QStringLiteral("Local")), CertificateInspectorMode::remote);
    EXPECT_EQ(title(CertificateInspectorMode::remote), QStringLiteral("Remote Host"));
    EXPECT_EQ(title(CertificateInspectorMode::local), QStringLiteral("Local Certificate"));
    using Kind = CertificateInspectorError::Kind;
    EXPECT_EQ((CertificateInspectorError {Kind::connectionFailed, QStringLiteral("Connection refused.")}).errorDescription(),
              QStringLiteral("Connection failed: Connection refused."));
    EXPECT_EQ(CertificateInspectorError {Kind::timedOut}.errorDescription(), QStringLiteral("The connection timed out."));
    EXPECT_EQ(CertificateInspectorError {Kind::noCertificate}.errorDescription(),
              QStringLiteral("The server did not provide a certificate."));
}

CertificateInspectionResult sampleResult()
{
    CertificateInspectionResult result;
    result.source = QStringLiteral("example.com:443");
    result.inspectedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, Qt::UTC);
    result.isTrusted = true;
    result.trustMessage = QStringLiteral("Trusted by the system.");
    CertificateDetails leaf = certificate(-kDay, 60 * kDay);
    leaf.commonName = QStringLiteral("example.com");
    leaf.subject = QStringLiteral("CN=example.com");
    leaf.issuer = QStringLiteral("CN=Test CA, O=Tests/Path");
    leaf.alternativeNames = {QStringLiteral("example.com"), QStringLiteral("www.example.com")};
    leaf.serialNumber = QStringLiteral("01:02");
    leaf.publicKey = QStringLiteral("RSA, 2048 bit");
    leaf.signatureAlgorithm = QStringLiteral("SHA-256 with RSA");
    CertificateDetails noStart = leaf;
    noStart.validFrom.reset();
    result.certificates = {leaf, noStart};
    return result;
}

TEST(Snapshot, RoundTripsWithReferenceDateSecondsAndLeavesOutAbsentDates)
{
    CertificateInspectorSnapshot snapshot;
    snapshot.remoteResult = sampleResult();
    snapshot.localFileName = QStringLiteral("bundle.pem");
    const QByteArray bytes = snapshot.encoded();
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    EXPECT_FALSE(object.contains(QStringLiteral("localResult")));
    const QJsonObject remote = object.value(QStringLiteral("remoteResult")).toObject();
    EXPECT_DOUBLE_EQ(remote.value(QStringLiteral("inspectedAt")).toDouble(), 1'700'000'000.25 - 978'307'200.0);
    const QJsonArray certificates = remote.value(QStringLiteral("certificates")).toArray();
    EXPECT_TRUE(certificates.at(0).toObject().contains(QStringLiteral("validFrom")));
    EXPECT_FALSE(certificates.at(1).toObject().contains(QStringLiteral("validFrom")));

    const auto read = CertificateInspectorSnapshot::decoded(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, snapshot);
}

TEST(Snapshot, ReadsNullDatesAsAbsentAndIgnoresUnknownKeys)
{
    QJsonObject result = sampleResult().toJson();
    QJsonArray certificates = result.value(QStringLiteral("certificates")).toArray();
    QJsonObject first = certificates.at(0).toObject();
    first.insert(QStringLiteral("validFrom"), QJsonValue::Null);
    first.insert(QStringLiteral("somethingNew"), 3);
    certificates.replace(0, first);
    result.insert(QStringLiteral("certificates"), certificates);
    const QJsonObject top {{QStringLiteral("localResult"), result}, {QStringLiteral("extra"), true}};
    const auto read = CertificateInspectorSnapshot::fromJson(top);
    ASSERT_TRUE(read && read->localResult);
    EXPECT_FALSE(read->localResult->certificates.first().validFrom);
    EXPECT_FALSE(read->remoteResult);

    const auto empty = CertificateInspectorSnapshot::decoded("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, CertificateInspectorSnapshot {});
}

TEST(Snapshot, AMissingOrMistypedRequiredKeySpoilsTheWholeFile)
{
    const auto spoiled = [](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject result = sampleResult().toJson();
        edit(result);
        return !CertificateInspectorSnapshot::fromJson({{QStringLiteral("remoteResult"), result}}).has_value();
    };
    EXPECT_TRUE(spoiled([](QJsonObject &r) { r.remove(QStringLiteral("isTrusted")); }));
    EXPECT_TRUE(spoiled([](QJsonObject &r) { r.insert(QStringLiteral("isTrusted"), QStringLiteral("yes")); }));
    EXPECT_TRUE(spoiled([](QJsonObject &r) { r.insert(QStringLiteral("inspectedAt"), QStringLiteral("today")); }));
    EXPECT_TRUE(spoiled([](QJsonObject &r) {
        QJsonArray list = r.value(QStringLiteral("certificates")).toArray();
        QJsonObject c = list.at(1).toObject();
        c.remove(QStringLiteral("serialNumber"));
        list.replace(1, c);
        r.insert(QStringLiteral("certificates"), list);
    }));
    EXPECT_TRUE(spoiled([](QJsonObject &r) {
        QJsonArray list = r.value(QStringLiteral("certificates")).toArray();
        QJsonObject c = list.at(0).toObject();
        c.insert(QStringLiteral("alternativeNames"), QJsonArray {1});
        list.replace(0, c);
        r.insert(QStringLiteral("certificates"), list);
    }));
    EXPECT_FALSE(CertificateInspectorSnapshot::decoded("not json"));
    EXPECT_FALSE(CertificateInspectorSnapshot::decoded("[]"));
}

} // namespace
