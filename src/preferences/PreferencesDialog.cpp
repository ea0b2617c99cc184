/*
 * Builds the Options window and keeps its icon row and page stack in step. The constructor makes
 * the pages, fills the stack, adds the icons in the same order and then connects the signals.
 * Clicking an icon reaches changePage() through the list's signal, while code opens a page through
 * showPage() or selectPage(), which set both widgets. A row number serves directly as a stack
 * index, so the order of insertion matters throughout.
 */
#include "PreferencesDialog.h"

#include "FontWeight.h"
#include "GenericPage.h"
#include "Logging.h"
#include "StoragePage.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>

PreferencesDialog::PreferencesDialog()
    : QDialog(nullptr)
{
    m_iconList = new QListWidget;
    m_iconList->setViewMode(QListView::IconMode);
    m_iconList->setFlow(QListView::LeftToRight);
    m_iconList->setWrapping(false);
    m_iconList->setUniformItemSizes(true);
    m_iconList->setSelectionRectVisible(false);
    m_iconList->setIconSize(QSize(52, 52));
    m_iconList->setMovement(QListView::Static);
    m_iconList->setMaximumHeight(58);
    m_iconList->setSpacing(0);
    m_iconList->setContentsMargins(0, 0, 0, 0);

    // Pages are made before the stack and take it as parent when added; the
    // Update page belongs to the stack alone.
    m_genericPage = new GenericPage(nullptr);
    m_storagePage = new StoragePage(nullptr);
    QWidget *cloud = makeCloudPage();
    QWidget *security = makeSecurityPage();
    m_pageStack = new QStackedWidget;
    // The order of these calls fixes the page indexes and has to agree with both the Page enum and
    // the icons added below. A page inserted in only one of the three places would shift every
    // later icon to the wrong page.
    m_pageStack->addWidget(m_genericPage);
    m_pageStack->addWidget(m_storagePage);
    m_pageStack->addWidget(cloud);
    m_pageStack->addWidget(makeUpdatePage());
    m_pageStack->addWidget(security);

    m_closeButton = new QPushButton(tr("Close"));

    addPageIcon(QStringLiteral(":/Pictorium Desktop/build/SettingsButtonGeneric32.png"), tr("Generic"));
    addPageIcon(QStringLiteral(":/Pictorium Desktop/build/SettingsButtonDatabase32.png"), tr("Storage"));
    addPageIcon(QStringLiteral(":/Pictorium Desktop/build/SettingsButtonCloud32.png"), tr("Cloud Sync"));
    addPageIcon(QStringLiteral(":/Pictorium Desktop/build/SettingsButtonAutoUpdate32.png"), tr("Update"));
    addPageIcon(QStringLiteral(":/Pictorium Desktop/build/SettingsButtonSecurity32.png"), tr("Security"));
    // Connected once the stack is filled, because changePage() uses it; the setCurrentRow() below
    // already goes through that slot.
    connect(m_iconList, &QListWidget::currentItemChanged, this, &PreferencesDialog::changePage);
    m_iconList->setCurrentRow(GenericPageIndex);

    connect(m_genericPage, &GenericPage::reviewSettingsChanged, this,
            &PreferencesDialog::defaultReviewSettingsChanged);
    connect(m_genericPage, &GenericPage::iconSettingsChanged, this, &PreferencesDialog::defaultIconSettingsChanged);
    connect(m_genericPage, &GenericPage::dropFrameSettingsChanged, this,
            &PreferencesDialog::defaultDropFrameSettingsChanged);
    connect(m_storagePage, &StoragePage::defaultDatabaseChanged, this, &PreferencesDialog::defaultDatabaseChanged);
    connect(m_storagePage, &StoragePage::createDatabaseWithPath, this, &PreferencesDialog::createDatabaseWithPath);
    connectCloudPage();
    // Closing by the button takes the same way as closing the window, through closeEvent().
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *listAndPage = new QVBoxLayout;
    listAndPage->addWidget(m_iconList, 0);
    listAndPage->addWidget(m_pageStack, 1);

    auto *closeColumn = new QVBoxLayout;
    closeColumn->addSpacing(5);
    closeColumn->addWidget(m_closeButton);
    closeColumn->addSpacing(15);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addLayout(closeColumn);
    buttonRow->addSpacing(20);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addLayout(listAndPage);
    // This stretch takes the spare height when the window grows, since the list and page above
    // were added with a factor of 0.
    main->addStretch(1);
    main->addSpacing(12);
    main->addLayout(buttonRow);

    setWindowTitle(tr("Options"));
    setWindowIcon(QIcon(QStringLiteral(":Pictorium Desktop/build/Checkmark16blue.png")));
    setMinimumWidth(500);

    // Qt maps Qt::CTRL to the Command key on macOS, so the shortcut is Cmd+M there.
    auto *minimize = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
    minimize->setContext(Qt::WindowShortcut);
    connect(minimize, &QShortcut::activated, this, &QWidget::showMinimized);
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::addPageIcon(const QString &iconPath, const QString &text)
{
    // Constructing the item with the list as parent appends it and makes the list its owner, so
    // the order of calls decides the row.
    auto *entry = new QListWidgetItem(m_iconList);
    entry->setIcon(QIcon(iconPath));
    entry->setText(text);
    entry->setTextAlignment(Qt::AlignHCenter);
    entry->setFont(FontWeight::arial(8, 50));
    // Leaves out the drag, drop and edit flags, so the user cannot move or rename an icon and the
    // rows keep matching the pages.
    entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Five entries of 65 pixels take 325, which fits the dialog's minimum width of 500; the height
    // of 52 stays under the list's maximum of 58.
    entry->setSizeHint(QSize(65, 52));
}

// Only keeps the pointer for mainWindow(); the dialog does not take ownership.
void PreferencesDialog::setMainWindow(MainWindow *mainWindow)
{
    m_mainWindow = mainWindow;
}

void PreferencesDialog::showPage(int index)
{
    // The page is chosen before the window is shown, so the previously open one does not appear
    // first.
    selectPage(index);
    show();
    raise();
    setFocus();
    activateWindow();
}

void PreferencesDialog::selectPage(int index)
{
    qCDebug(lcPreferences) << "void PreferencesDialog::selectPage(int index)" << index;
    m_iconList->setCurrentRow(index);
    // Usually changePage() has switched the stack by now. The list emits nothing when the row was
    // current already, so the index is set here as well.
    m_pageStack->setCurrentIndex(index);
}

void PreferencesDialog::changePage(QListWidgetItem *current, QListWidgetItem *previous)
{
    qCDebug(lcPreferences) << "void PreferencesDialog::changePage(QListWidgetItem *current, QListWidgetItem *previous)";
    // The list passes null when it no longer has a current item; falling back to the previous one
    // leaves its page showing.
    if (!current)
        current = previous;
    m_pageStack->setCurrentIndex(m_iconList->row(current));
}

// Closing hides the dialog; it and its pages stay for the next opening.
void PreferencesDialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcPreferences) << "void PreferencesDialog::closeEvent(QCloseEvent *event)";
    // The base class treats closing as a rejection, which hides the dialog just as Escape does.
    QDialog::closeEvent(event);
}
