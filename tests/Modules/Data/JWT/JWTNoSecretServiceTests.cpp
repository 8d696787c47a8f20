// The JWT screens on a desktop session without a secret service (a private session bus with
// nothing on it): what the user types there cannot be kept, and the field says so.
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/ViewKit/StatusBannerView.h"
#include "Modules/Data/JWT/JWTCredentialStore.h"
#include "Modules/Data/JWT/JWTDecodeView.h"
#include "Modules/Data/JWT/JWTDecodeViewModel.h"
#include "Modules/Data/JWT/JWTService.h"

#include "support/Screenshots.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

TEST(JWTWithoutSecretService, TheSecretFieldSaysATypedSecretCannotBeKept)
{
    const QString window = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret(32, 'k');
    JWTDecodeView view(window, nullptr, JWTCredentialStore::keychain());
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isLoadingCredentials(); }, 15000));
    view.viewModel()->setToken(
        JWTService::encode(R"({"alg":"HS256"})", R"({"exp":1700000000})", secret).token);
    EXPECT_FALSE(view.keepingNotice()->isVisibleTo(&view)) << "nothing typed yet";

    view.viewModel()->setSecret(secret);
    ASSERT_TRUE(view.keepingNotice()->isVisibleTo(&view));
    EXPECT_TRUE(view.keepingNotice()->messageLabel()->text().startsWith(
        QStringLiteral("No secret service is running")));
    // It sits in the key pane, under the field the secret is typed in.
    const QPoint field = view.secretEditor()->mapTo(&view, QPoint(0, 0));
    const QPoint notice = view.keepingNotice()->mapTo(&view, QPoint(0, 0));
    EXPECT_GT(notice.y(), field.y());
    EXPECT_LT(std::abs(notice.x() - field.x()), 40);
    screenshot(&view, QStringLiteral("jwt-secret-cannot-be-kept"));

    // Leaving the screen and coming back: the secret is gone, as the user was told.
    view.hide();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel()->isLoadingCredentials(); }, 15000));
    EXPECT_TRUE(view.viewModel()->secret().isEmpty());
}
