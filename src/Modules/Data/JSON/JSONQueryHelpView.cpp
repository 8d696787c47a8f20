#include "Modules/Data/JSON/JSONQueryHelpView.h"

#include "Modules/Data/JSON/JSONQueryHelpDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

JSONQueryHelpView::JSONQueryHelpView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("jsonQueryHelp"));
    setWindowTitle(QStringLiteral("What is JSONPath"));
    setMinimumSize(640, 480);
    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout();
    auto *title = new QLabel(QStringLiteral("What is JSONPath"), this);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setFocusPolicy(Qt::NoFocus);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    titleRow->addWidget(done);
    layout->addLayout(titleRow);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(false);
    m_browser->setHtml(JSONQueryHelpDocument::renderHTML(JSONQueryHelpDocument::helpText()));
    layout->addWidget(m_browser, 1);
}
