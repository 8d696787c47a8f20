#pragma once

#include "Modules/Graphics/Base64Image/Base64ImageEncoder.h"

#include <QWidget>

class Base64ImageFitView;
class Base64ImageInfoForm;
class DropAreaView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The Encode side: the image well (drop area or preview, a drop target either way) beside the
// results (busy, "No Result", or the image's facts with the copy buttons and the template).
class Base64ImageEncodeView final : public QWidget, private Base64ImageEncoderHost
{
    Q_OBJECT
public:
    explicit Base64ImageEncodeView(const QString &windowID, QWidget *parent = nullptr);

    [[nodiscard]] Base64ImageEncoder *model() const { return m_model; }
    [[nodiscard]] DropAreaView *dropArea() const { return m_drop; }
    [[nodiscard]] Base64ImageFitView *preview() const { return m_preview; }
    [[nodiscard]] Base64ImageInfoForm *infoForm() const { return m_info; }
    [[nodiscard]] QPlainTextEdit *templateEditor() const { return m_template; }
    // "busy", "empty" or "result".
    [[nodiscard]] QString resultState() const;
    [[nodiscard]] QPushButton *button(const QString &title) const;

    void browseImage();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void copyToClipboard(const QString &text) override;
    void refresh();

    Base64ImageEncoder *m_model;
    QStackedWidget *m_well = nullptr;
    DropAreaView *m_drop = nullptr;
    Base64ImageFitView *m_preview = nullptr;
    QStackedWidget *m_results = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_column = nullptr;
    Base64ImageInfoForm *m_info = nullptr;
    QPlainTextEdit *m_template = nullptr;
};
