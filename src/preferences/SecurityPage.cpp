/*
 * Builds a form with a universal password button and six level buttons, and runs the password
 * change behind them. A click goes through a slot without arguments to showPasswordDialogForLevel,
 * which runs a modal dialog, stores an accepted password through LevelPasswords and has
 * verifyButtons look up again which levels have one. The page keeps no password itself. The text
 * table, the slot table and m_levelButtons are all indexed by level number, so they must stay in
 * step.
 */
#include "SecurityPage.h"

#include "BWChangePasswordDialog.h"
#include "FontWeight.h"
#include "LevelPasswords.h"
#include "Logging.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

struct LevelText
{
    const char *title;
    const char *description;
};

// The position in the table is the level, 0 to 5. The macro only marks the texts for translation;
// tr() in the constructor looks them up, which works because the context given here is the class
// name.
const LevelText kLevels[] = {
    { QT_TRANSLATE_NOOP("SecurityPage", "L0: Unclassified"),
      QT_TRANSLATE_NOOP("SecurityPage", "Without classification. No damage if publicly available.") },
    { QT_TRANSLATE_NOOP("SecurityPage", "L1: Controlled Unclassified"),
      QT_TRANSLATE_NOOP("SecurityPage", "Without classification. Only shared in controlled environments.") },
    { QT_TRANSLATE_NOOP("SecurityPage", "L2: Restricted"),
      QT_TRANSLATE_NOOP("SecurityPage", "Material that could cause 'undesirable effects' if it were public.") },
    { QT_TRANSLATE_NOOP("SecurityPage", "L3: Confidential"),
      QT_TRANSLATE_NOOP("SecurityPage", "Material that would cause 'damage' if it were public.") },
    { QT_TRANSLATE_NOOP("SecurityPage", "L4: Secret"),
      QT_TRANSLATE_NOOP("SecurityPage", "Material that would cause 'grave damage' if it were public.") },
    { QT_TRANSLATE_NOOP("SecurityPage", "L5: Top Secret"),
      QT_TRANSLATE_NOOP("SecurityPage", "Material that would cause 'exceptionally grave damage' if it were public.") },
};

QLabel *label(const QString &text, const QFont &font)
{
    auto *l = new QLabel(text);
    l->setFont(font);
    return l;
}

// Column 0 keeps at least 100 pixels for the button, and column 1, the only one with a stretch
// factor, takes the spare width.
QGridLayout *groupGrid(QGroupBox *group)
{
    auto *grid = new QGridLayout(group);
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(0, 100);
    grid->setColumnStretch(1, 100);
    return grid;
}

} // namespace

SecurityPage::SecurityPage(QWidget *parent)
    : QWidget(parent)
{
    const QFont titleFont = FontWeight::arial(10, 100);
    const QFont descriptionFont = FontWeight::arial(8, 50);

    auto *universal = new QGroupBox(tr("Universal Password"));
    QGridLayout *grid = groupGrid(universal);
    m_universalButton = new QPushButton(QStringLiteral("..."));
    connect(m_universalButton, &QPushButton::clicked, this, &SecurityPage::showPasswordDialogForLevel99);
    grid->addWidget(m_universalButton, 0, 0, Qt::AlignCenter);
    grid->addWidget(label(tr("Universal Password"), titleFont), 0, 1);
    grid->addWidget(label(tr("Set the same password for L1-L5. No password for L0."), descriptionFont), 1, 1);

    using Slot = void (SecurityPage::*)();
    const Slot levelSlots[] = {
        &SecurityPage::showPasswordDialogForLevel0, &SecurityPage::showPasswordDialogForLevel1,
        &SecurityPage::showPasswordDialogForLevel2, &SecurityPage::showPasswordDialogForLevel3,
        &SecurityPage::showPasswordDialogForLevel4, &SecurityPage::showPasswordDialogForLevel5,
    };
    auto *levels = new QGroupBox(tr("Classification Level Password"));
    grid = groupGrid(levels);
    for (int level = 0; level < 6; ++level) {
        auto *button = new QPushButton(QStringLiteral("..."));
        connect(button, &QPushButton::clicked, this, levelSlots[level]);
        m_levelButtons[level] = button;
        // Each level takes two rows, the title beside the button and the description below: level
        // 3 uses rows 6 and 7.
        grid->addWidget(button, 2 * level, 0, Qt::AlignCenter);
        grid->addWidget(label(tr(kLevels[level].title), titleFont), 2 * level, 1);
        grid->addWidget(label(tr(kLevels[level].description), descriptionFont), 2 * level + 1, 1, Qt::AlignTop);
        grid->setRowMinimumHeight(2 * level + 1, 25);
    }

    auto *page = new QVBoxLayout(this);
    page->addWidget(universal);
    page->addWidget(levels);
    page->addStretch(1);

    // Replaces the "..." placeholders. It must follow the loop above, because it dereferences all
    // seven buttons.
    verifyButtons();
}

SecurityPage::~SecurityPage() = default;

QPushButton *SecurityPage::button(int level) const
{
    // The universal level lies outside 0 to 5, so it is picked out before the range check; other
    // numbers give null.
    if (level == LevelPasswords::UniversalLevel)
        return m_universalButton;
    return level >= 0 && level < 6 ? m_levelButtons[level] : nullptr;
}

// Only the presence of a key counts; its value is not read.
void SecurityPage::verifyButtons()
{
    for (int level : { LevelPasswords::UniversalLevel, 0, 1, 2, 3, 4, 5 })
        button(level)->setText(LevelPasswords::hasPassword(level) ? tr("Change...") : tr("Set..."));
}

void SecurityPage::showPasswordDialogForLevel(int level)
{
    qCDebug(lcPreferences) << "void SecurityPage::showPasswordDialogForLevel(int level)" << level;
    if (!LevelPasswords::isLevel(level))
        return;
    // Made for this one request and gone with it, typed passwords included.
    // The window owns it: should the window go while the dialog runs, the
    // dialog and this page go with it, and nothing is stored.
    QPointer<SecurityPage> self(this);
    QPointer<BWChangePasswordDialog> dialog = new BWChangePasswordDialog(window());
    dialog->setLevel(level);
    const int result = dialog->exec();
    // Both pointers are locals, so they can still be tested when this page was destroyed inside
    // exec(); no member may be touched before this check.
    if (!dialog || !self)
        return;
    // The password has to be fetched before the dialog is deleted below. A cancelled dialog stores
    // nothing.
    if (result == QDialog::Accepted)
        LevelPasswords::setPassword(level, dialog->newPassword());
    delete dialog.data();
    // Looks at every level again, not just this one, so the texts stay right whatever the change
    // affected.
    verifyButtons();
}

// The buttons need slots without arguments: clicked() carries a bool, which would convert to int
// and open level 0 or 1 whatever button was pressed.
void SecurityPage::showPasswordDialogForLevel0()
{
    showPasswordDialogForLevel(0);
}

void SecurityPage::showPasswordDialogForLevel1()
{
    showPasswordDialogForLevel(1);
}

void SecurityPage::showPasswordDialogForLevel2()
{
    showPasswordDialogForLevel(2);
}

void SecurityPage::showPasswordDialogForLevel3()
{
    showPasswordDialogForLevel(3);
}

void SecurityPage::showPasswordDialogForLevel4()
{
    showPasswordDialogForLevel(4);
}

void SecurityPage::showPasswordDialogForLevel5()
{
    showPasswordDialogForLevel(5);
}

void SecurityPage::showPasswordDialogForLevel99()
{
    showPasswordDialogForLevel(LevelPasswords::UniversalLevel);
}
