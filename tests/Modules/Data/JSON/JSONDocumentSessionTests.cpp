// The session's counters, dirty flag and freshest-text rule, with a stand-in editor bridge.
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "JSONTestPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class FakeBridge final : public CodeEditorBridge
{
public:
    QString text;
    QString currentText() const override { return text; }
    void applyTextEdit(TextRange range, const QString &replacement) override
    {
        text.replace(range.location, range.length, replacement);
    }
    void applyScrollProgress(double) override {}
};

struct Counters
{
    qint64 document, snapshot, edit;
    bool dirty;
    friend bool operator==(const Counters &, const Counters &) = default;
};

Counters countersOf(const JSONDocumentSession &session)
{
    return {session.documentVersion(), session.snapshotVersion(), session.editVersion(),
            session.isDirty()};
}

} // namespace

TEST(JSONDocumentSession, StartsEmptyCleanAndAtZero)
{
    JSONDocumentSession session;
    EXPECT_EQ(session.currentTextSnapshot(), QString());
    EXPECT_EQ(countersOf(session), (Counters{0, 0, 0, false}));
    EXPECT_EQ(session.editorBridge(), nullptr);
}

TEST(JSONDocumentSession, EachOperationAdvancesItsCountersByOne)
{
    JSONDocumentSession session;
    session.replaceCommittedText(QStringLiteral("{}"));
    EXPECT_EQ(countersOf(session), (Counters{1, 1, 1, false}));
    EXPECT_EQ(session.committedText(), QStringLiteral("{}"));

    session.commitFromEditor(QStringLiteral("[1]"));
    EXPECT_EQ(countersOf(session), (Counters{1, 2, 2, true}));
    EXPECT_EQ(session.committedText(), QStringLiteral("[1]"));

    session.markEditorEdited();
    EXPECT_EQ(countersOf(session), (Counters{1, 2, 3, true}));
    EXPECT_EQ(session.committedText(), QStringLiteral("[1]"));

    session.replaceCommittedText(QStringLiteral("[2]"));
    EXPECT_EQ(countersOf(session), (Counters{2, 3, 4, false}));
}

TEST(JSONDocumentSession, NotifiesOnlyRealChanges)
{
    JSONDocumentSession session;
    QSignalSpy documentSpy(&session, &JSONDocumentSession::documentVersionChanged);
    QSignalSpy snapshotSpy(&session, &JSONDocumentSession::snapshotVersionChanged);
    QSignalSpy editSpy(&session, &JSONDocumentSession::editVersionChanged);
    QSignalSpy dirtySpy(&session, &JSONDocumentSession::isDirtyChanged);

    // A replacement on a clean session advances all three counters but leaves the flag alone.
    session.replaceCommittedText(QStringLiteral("{}"));
    EXPECT_EQ(documentSpy.count(), 1);
    EXPECT_EQ(snapshotSpy.count(), 1);
    EXPECT_EQ(editSpy.count(), 1);
    EXPECT_EQ(dirtySpy.count(), 0);

    // Two identical commits still count twice; the flag is notified once.
    session.commitFromEditor(QStringLiteral("{}"));
    session.commitFromEditor(QStringLiteral("{}"));
    EXPECT_EQ(documentSpy.count(), 1);
    EXPECT_EQ(snapshotSpy.count(), 3);
    EXPECT_EQ(editSpy.count(), 3);
    EXPECT_EQ(dirtySpy.count(), 1);
    EXPECT_EQ(snapshotSpy.last().at(0).toLongLong(), 3);
}

TEST(JSONDocumentSession, FreshestTextPrefersANonEmptyLiveText)
{
    JSONDocumentSession session;
    session.replaceCommittedText(QStringLiteral("{}"));
    auto bridge = std::make_shared<FakeBridge>();
    session.setEditorBridge(bridge);

    bridge->text = QStringLiteral("[1, 2]");
    EXPECT_EQ(session.currentTextSnapshot(), QStringLiteral("[1, 2]"));
    bridge->text.clear();
    EXPECT_EQ(session.currentTextSnapshot(), QStringLiteral("{}"));
    session.replaceCommittedText(QString());
    EXPECT_EQ(session.currentTextSnapshot(), QString());

    // Once the editor has gone the committed text is the freshest.
    session.replaceCommittedText(QStringLiteral("{\"a\": 1}"));
    bridge->text = QStringLiteral("live");
    bridge.reset();
    EXPECT_EQ(session.editorBridge(), nullptr);
    EXPECT_EQ(session.currentTextSnapshot(), QStringLiteral("{\"a\": 1}"));
}

TEST(JSONDocumentSession, ToolMadeReplacementsNeverMarkEditsAsSaved)
{
    JSONDocumentSession session;
    auto bridge = std::make_shared<FakeBridge>();
    session.setEditorBridge(bridge);
    session.replaceCommittedText(QStringLiteral("{\"a\":1}"));
    bridge->text = session.committedText();

    // The same text handed back (a format that changed nothing) keeps a clean document clean.
    session.replaceCommittedTextAsEdit(QStringLiteral("{\"a\":1}"));
    EXPECT_FALSE(session.isDirty());
    EXPECT_EQ(session.documentVersion(), 2);

    // A changed text makes it dirty.
    session.replaceCommittedTextAsEdit(QStringLiteral("{\n  \"a\": 1\n}"));
    EXPECT_TRUE(session.isDirty());
    bridge->text = session.committedText();

    // And an unchanged text leaves a dirty one dirty.
    session.replaceCommittedTextAsEdit(QStringLiteral("{\n  \"a\": 1\n}"));
    EXPECT_TRUE(session.isDirty());
    EXPECT_EQ(countersOf(session), (Counters{4, 4, 4, true}));

    session.restoreCommittedText(QStringLiteral("draft"), true);
    EXPECT_TRUE(session.isDirty());
    session.restoreCommittedText(QStringLiteral("draft"), false);
    EXPECT_FALSE(session.isDirty());
}
