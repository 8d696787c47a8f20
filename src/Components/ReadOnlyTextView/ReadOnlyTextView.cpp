#include "Components/ReadOnlyTextView/ReadOnlyTextView.h"

#include <QApplication>

ReadOnlyTextView::ReadOnlyTextView(const QString &text, const QFont &font, const QColor &textColor,
                                   const QColor &backgroundColor, QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    applyStyle(font, textColor, backgroundColor);
    setPlainText(text);
}

QString ReadOnlyTextView::text() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void ReadOnlyTextView::update(const QString &text, const QFont &font, const QColor &textColor,
                              const QColor &backgroundColor)
{
    if (text != this->text())
        setPlainText(text);
    applyStyle(font, textColor, backgroundColor);
}

void ReadOnlyTextView::applyStyle(const QFont &font, const QColor &textColor, const QColor &backgroundColor)
{
    if (this->font() != font)
        setFont(font);
    QPalette palette = this->palette();
    const QPalette system = QApplication::palette();
    palette.setColor(QPalette::Text, textColor.isValid() ? textColor : system.color(QPalette::Text));
    palette.setColor(QPalette::Base, backgroundColor.isValid() ? backgroundColor : system.color(QPalette::Base));
    setPalette(palette);
}
