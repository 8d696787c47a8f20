#include "FakeCredentialStore.h"

#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/FastTextView/FastTextView.h"
#include "Components/ViewKit/StatusBannerView.h"
#include "Components/ViewKit/TabPicker.h"
#include "Modules/Data/JWT/JWTDecodeView.h"
#include "Modules/Data/JWT/JWTDecodeViewModel.h"
#include "Modules/Data/JWT/JWTEncodeView.h"
#include "Modules/Data/JWT/JWTEncodeViewModel.h"
#include "Modules/Data/JWT/JWTView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(JWTView, IsTheToolsViewAndStartsInEncode)
{
    ToolViewArguments arguments;
    arguments.windowID = newWindow();
    std::unique_ptr<QWidget> widget(ToolViewRegistry::makeView(Module::jwt, arguments, nullptr));
    auto *view = dynamic_cast<JWTView *>(widget.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mode(), JWTMode::encode);
    EXPECT_NE(dynamic_cast<JWTEncodeView *>(view->screen()), nullptr);
}

TEST(JWTView, ModeIsKeptPerWindowAndOddValuesReadAsEncode)
{
    auto store = std::make_shared<FakeCredentialStore>();
    const QString window = newWindow();
    UserDefaults::standard().setString("jwt." + window + ".mode", "decode");
    {
        JWTView view(window, nullptr, store);
        EXPECT_EQ(view.mode(), JWTMode::encode);
        EXPECT_EQ(UserDefaults::standard().string("jwt." + window + ".mode"), "decode");
        Q_EMIT view.modePicker()->selected(1);
        EXPECT_NE(dynamic_cast<JWTDecodeView *>(view.screen()), nullptr);
    }
    JWTView again(window, nullptr, store);
    EXPECT_EQ(again.mode(), JWTMode::decode);
    EXPECT_EQ(again.modePicker()->selectedIndex(), 1);
}

TEST(JWTDecodeView, ShowsPartsKeyPaneAndBanners)
{
    auto store = std::make_shared<FakeCredentialStore>();
    const QString window = newWindow();
    const QString secret(32, 'k');
    store->items.insert("jwt." + window + ".decode.secret", secret);
    JWTDecodeView view(window, nullptr, store);
    view.resize(900, 600);
    view.show();
    EXPECT_EQ(view.headerMessage(), "Invalid token");
    EXPECT_EQ(view.keyTitle(), "Verification Key");
    EXPECT_EQ(view.keyMessage(), "Token does not use a supported algorithm");
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isLoadingCredentials(); }));

    const QString token = JWTService::encode(R"({"alg":"HS256"})", R"({"exp":1700000000})", secret).token;
    view.tokenEditor()->setText(token);
    view.viewModel()->setToken(token);
    EXPECT_EQ(view.keyTitle(), "Shared Secret");
    EXPECT_EQ(view.currentKeyContent(), view.secretEditor());
    EXPECT_EQ(view.secretEditor()->text(), secret);
    EXPECT_TRUE(view.verifiedBanner()->isVisibleTo(&view));
    EXPECT_FALSE(view.warningBanner()->isVisibleTo(&view));
    EXPECT_TRUE(view.payloadView()->text().contains("\"exp\" : 1700000000"));
    EXPECT_FALSE(view.payloadView()->claimLinks().isEmpty());

    view.viewModel()->setSecret("wrong");
    EXPECT_TRUE(view.warningBanner()->isVisibleTo(&view));
    EXPECT_EQ(view.warningBanner()->messageLabel()->text(), "Signature does not match");
    EXPECT_FALSE(view.verifiedBanner()->isVisibleTo(&view));
}

TEST(JWTEncodeView, BuildsTheDemonstrationToken)
{
    auto store = std::make_shared<FakeCredentialStore>();
    UserDefaults::standard().remove(JWTEncodeViewModel::didLoadDemoKey);
    JWTEncodeView view(newWindow(), nullptr, store);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->token().isEmpty(); }));
    EXPECT_EQ(view.tokenView()->text(), view.viewModel()->token());
    EXPECT_TRUE(view.tokenMessage().isEmpty());
    EXPECT_EQ(view.keyTitle(), "Shared Secret");
    EXPECT_EQ(view.secretEditor()->text(), JWTEncodeViewModel::defaultDemoSecret);

    view.viewModel()->setHeader(R"({"alg":"HS512"})");
    EXPECT_EQ(view.tokenMessage(), "No Result");
    EXPECT_TRUE(view.secretBanner()->isVisibleTo(&view));
    view.viewModel()->setHeader(R"({"alg":"ES256"})");
    EXPECT_EQ(view.keyTitle(), "Private Key");
    EXPECT_EQ(view.currentKeyContent(), view.privateKeyEditor());
}

} // namespace
