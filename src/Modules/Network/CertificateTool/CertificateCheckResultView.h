#pragma once

#include "Modules/Network/CertificateTool/CertificateToolModels.h"

#include <QScrollArea>
#include <QWidget>

class QLabel;
class QToolButton;

// A label and a monospaced, selectable value with a button that copies the value alone.
class CertificateValueRow final : public QWidget
{
    Q_OBJECT
public:
    CertificateValueRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    [[nodiscard]] QString label() const { return m_labelText; }
    [[nodiscard]] QString value() const { return m_valueText; }
    [[nodiscard]] QToolButton *copyButton() const { return m_copy; }
    // Replaces the clipboard's content with the value as plain text.
    void copy() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    QString m_labelText;
    QString m_valueText;
    QLabel *m_label;
    QLabel *m_value;
    QToolButton *m_copy;
};

// One inspection: an overview with the verdict, then a section per certificate, leaf first.
// Validity and days left are worked out when the view is built.
class CertificateInspectionResultView final : public QScrollArea
{
    Q_OBJECT
public:
    explicit CertificateInspectionResultView(const CertificateInspectionResult &result, QWidget *parent = nullptr);

    [[nodiscard]] const CertificateInspectionResult &result() const { return m_result; }
    // Section titles in order, and the rows of one section as (label, value).
    [[nodiscard]] QStringList sectionTitles() const { return m_sectionTitles; }
    [[nodiscard]] QList<std::pair<QString, QString>> rows(int section) const;
    [[nodiscard]] QLabel *statusLabel() const { return m_status; }

    [[nodiscard]] static QString formattedDate(const std::optional<QDateTime> &instant);
    [[nodiscard]] static QString formattedInspectionTime(const QDateTime &instant);
    [[nodiscard]] static QColor toneColor(CertificatePresentation::StatusTone tone, const QPalette &palette);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    CertificateInspectionResult m_result;
    QStringList m_sectionTitles;
    QList<QWidget *> m_sections;
    QList<QLabel *> m_headers;
    QLabel *m_status = nullptr;
    std::optional<CertificatePresentation::StatusTone> m_tone;
};
