#pragma once

#include "Modules/Network/SpeedTest/SpeedTestServer.h"

#include <QWidget>

class MarkdownRenderingView;
class QPushButton;

// The speed test's help: a title with Done over the help document, whose server table lists
// the servers it is given.
class SpeedTestHelpView final : public QWidget
{
    Q_OBJECT
public:
    explicit SpeedTestHelpView(const QList<SpeedTestServer> &servers, QWidget *parent = nullptr);

    // The document with the server table in place, or "Help content not found".
    [[nodiscard]] static QString helpText(const QList<SpeedTestServer> &servers);
    [[nodiscard]] const QString &shownText() const { return m_text; }
    [[nodiscard]] QPushButton *doneButton() const { return m_done; }

Q_SIGNALS:
    void doneClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    QString m_text;
    MarkdownRenderingView *m_document = nullptr;
    QPushButton *m_done = nullptr;
};
