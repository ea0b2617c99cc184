/*
 * Shows a greyed-out note in a titled group box instead of real settings; the layouts hand the
 * widgets to the page, and the stretch keeps the box at the top.
 */
#include "PreferencePlaceholderPage.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>

PreferencePlaceholderPage::PreferencePlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    auto *group = new QGroupBox(title);
    auto *note = new QLabel(tr("These settings are not available in this version."));
    note->setEnabled(false);
    auto *groupBox = new QVBoxLayout(group);
    groupBox->addWidget(note);

    auto *page = new QVBoxLayout(this);
    page->addWidget(group);
    page->addStretch(1);
}

PreferencePlaceholderPage::~PreferencePlaceholderPage() = default;
