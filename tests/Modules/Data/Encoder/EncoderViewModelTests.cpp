#include "Modules/Data/Encoder/EncoderViewModel.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

struct EncoderModel : testing::Test
{
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath("defaults.json")};
};

TEST_F(EncoderModel, ANewWindowIsBase64EncodeAndEmpty)
{
    EncoderViewModel model("w1", defaults);
    EXPECT_EQ(model.format(), EncoderFormat::base64);
    EXPECT_EQ(model.mode(), EncoderMode::encode);
    model.screenDidAppear();
    EXPECT_TRUE(model.output().isEmpty());
    EXPECT_TRUE(model.error().isEmpty());
}

TEST_F(EncoderModel, TypingRunsOnceAfterThePause)
{
    EncoderViewModel model("w1", defaults);
    model.screenDidAppear();
    QSignalSpy results(&model, &EncoderViewModel::resultChanged);
    model.setInput("a");
    spinEventLoop(100);
    model.setInput("ab");
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(defaults.string("encoder.w1.input"), "ab");
    ASSERT_TRUE(results.wait(1000));
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(model.output(), "YWI=");
}

TEST_F(EncoderModel, FormatAndModeChangesRunAtOnce)
{
    EncoderViewModel model("w1", defaults);
    model.setInput("a%zz");
    model.screenDidAppear();
    model.setFormat(EncoderFormat::url);
    EXPECT_EQ(model.output(), "a%25zz");
    EXPECT_FALSE(model.isTransformPending());
    model.setMode(EncoderMode::decode);
    EXPECT_EQ(model.error(), "Decoding failed");
    EXPECT_TRUE(model.output().isEmpty());
    model.setFormat(EncoderFormat::base64);
    EXPECT_EQ(model.error(), "Invalid Base64 string");
    EXPECT_EQ(defaults.string("encoder.w1.format"), "Base64");
    EXPECT_EQ(defaults.string("encoder.w1.mode"), "Decode");
}

TEST_F(EncoderModel, StoredStateComesBackAndOddValuesReadAsDefaults)
{
    defaults.setString("encoder.w2.input", "SGk=");
    defaults.setString("encoder.w2.mode", "Decode");
    defaults.setString("encoder.w2.format", "Base64");
    EncoderViewModel restored("w2", defaults);
    restored.screenDidAppear();
    EXPECT_EQ(restored.output(), "Hi");

    defaults.setString("encoder.w3.mode", "decode");
    defaults.setString("encoder.w3.format", "base64url");
    defaults.setString("encoder.w3.input", "<");
    EncoderViewModel odd("w3", defaults);
    EXPECT_EQ(odd.mode(), EncoderMode::encode);
    EXPECT_EQ(odd.format(), EncoderFormat::base64);
    odd.screenDidAppear();
    EXPECT_EQ(odd.output(), "PA==");

    // Windows keep their own state.
    EXPECT_EQ(EncoderViewModel("w4", defaults).format(), EncoderFormat::base64);
}

TEST_F(EncoderModel, LargeInputsTransformOffTheMainThread)
{
    EncoderViewModel model("w5", defaults);
    model.screenDidAppear();
    const QString large(EncoderViewModel::kBackgroundThreshold + 10, u'x');
    model.setInput(large);
    QSignalSpy results(&model, &EncoderViewModel::resultChanged);
    ASSERT_TRUE(results.wait(3000));
    EXPECT_EQ(model.output().size(), (large.size() + 2) / 3 * 4);
    // A newer run supersedes one still on the pool.
    model.setFormat(EncoderFormat::html);
    model.setFormat(EncoderFormat::url);
    ASSERT_TRUE(waitUntil([&] { return model.output() == large; }));
    spinEventLoop(100);
    EXPECT_EQ(model.output(), large);
}

} // namespace
