#pragma once

#include "Modules/Data/AppBundleTool/ToolDetailRow.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FormSectionTableRow;
class QLabel;
class QVBoxLayout;

// The rows and groups every section of the bundle inspector's report is made of. Values come
// from the inspected bundle, so every text is shown as plain text.
namespace InspectorRows {

[[nodiscard]] QFont scaled(const QFont &base, qreal factor, QFont::Weight weight = QFont::Normal);
[[nodiscard]] QLabel *plainLabel(const QString &text, QWidget *parent = nullptr, bool selectable = false);
[[nodiscard]] QLabel *secondaryLabel(const QString &text, QWidget *parent = nullptr, bool selectable = true);

// The orange of warnings and the red of mismatches, readable on the light and the dark page.
[[nodiscard]] QColor warningColor(const QPalette &palette);
[[nodiscard]] QColor errorColor(const QPalette &palette);
// Draws LABEL's text in COLOROF of its palette, following theme and appearance switches.
void follow(QLabel *label, std::function<QColor(const QPalette &)> colorOf);

// A titled group of the report.
class Section final : public QWidget
{
public:
    Section(const QString &title, QWidget *parent);
    void add(QWidget *widget);
    // A labelled value (the value selectable, aligned to the trailing edge).
    // A labelled value; gives the value label so a caller can style it.
    QLabel *addValue(const QString &label, const QString &value);
    void addOptionalValue(const QString &label, const std::optional<QString> &value);
    void finish();

private:
    QVBoxLayout *m_rows = nullptr;
    QList<FormSectionTableRow *> m_values;
};
using SectionFactory = std::function<Section *(const QString &title)>;

// A row of a detail table: a 130-point label and the value at the trailing edge.
[[nodiscard]] QWidget *detailRow(const QString &label, const QString &value,
                                 InspectorDetailRow::Tone tone = InspectorDetailRow::Tone::secondary);
// A table without header of ROWS, the first, third, fifth… tinted.
[[nodiscard]] QWidget *detailTable(const QList<InspectorDetailRow> &rows);
// A collapsed group: its label row and, when opened, BODY.
[[nodiscard]] QWidget *disclosureGroup(const QString &title, const QString &trailing, QWidget *body);
// A symbol and a wrapped text, both in the warning orange.
[[nodiscard]] QWidget *warningLine(const QString &text, const QString &symbol);

} // namespace InspectorRows
