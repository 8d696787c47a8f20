#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class WebPreview;

// The HTML editor's live preview: the document rendered with its page scripts on, its relative
// references served from the document's folder (none for an untitled draft), links the user
// follows opened in the browser. Every update loads the page afresh. While its window is being
// resized the page is hidden and the text background shows, until the size has been still
// for a moment. The web engine is loaded with the first preview.
class HTMLPreviewView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int resizeQuietMs = 250;

    explicit HTMLPreviewView(QWidget *parent = nullptr);
    ~HTMLPreviewView() override;

    // Shows HTML; FOLDER is the document's folder, empty for an untitled draft.
    void setDocument(const QString &html, const QString &folder, const QString &documentName);
    [[nodiscard]] WebPreview *webPreview() const { return m_preview; }
    [[nodiscard]] bool isPageHidden() const { return m_pageHidden; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void watchWindow();
    void applyBackground();

    WebPreview *m_preview = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_watchedWindow = nullptr;
    QTimer m_resizeQuiet;
    bool m_pageHidden = false;
};
