#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// One row of a FormSectionTable: its content in the callout font, padded 10 points left and
// right and 7 top and bottom, tinted when it alternates. The table paints the tint, so that it
// follows the table's rounded corners.
class FormSectionTableRow final : public QWidget
{
    Q_OBJECT
public:
    FormSectionTableRow(bool isAlternating, QWidget *content, QWidget *parent = nullptr);
    [[nodiscard]] bool isAlternating() const { return m_isAlternating; }
    [[nodiscard]] QColor tint() const;

private:
    bool m_isAlternating = false;
};

// A bordered, rounded table of rows with an optional header band (the application-bundle
// inspector's detail tables). Rows are told apart by the stripe tint only.
class FormSectionTable final : public QWidget
{
    Q_OBJECT
public:
    // HEADER may be null: then the table has no band.
    FormSectionTable(QWidget *header, const QList<FormSectionTableRow *> &rows, QWidget *parent = nullptr);
    // A table without a header band.
    explicit FormSectionTable(const QList<FormSectionTableRow *> &rows, QWidget *parent = nullptr)
        : FormSectionTable(nullptr, rows, parent)
    { }

    [[nodiscard]] bool showsHeader() const { return m_header != nullptr; }
    [[nodiscard]] QWidget *headerBand() const { return m_band; }
    [[nodiscard]] QList<FormSectionTableRow *> rows() const;
    void addRow(FormSectionTableRow *row);
    // The band's colour: the secondary colour at 10 %.
    [[nodiscard]] QColor headerTint() const;
    // The rounded rectangle the table is clipped to and bordered by.
    [[nodiscard]] QRectF frameRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_header = nullptr;
    QWidget *m_band = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QList<QPointer<FormSectionTableRow>> m_rows;
};
