/*
 * Builds the welcome dialog and answers its buttons. The constructor puts the background picture
 * and a bottom row into the layout; the side bar, the arrow buttons and the page buttons are
 * direct children of the dialog, placed over that picture at fixed pixel positions. The side bar
 * and the two next arrows show from the start, while the setup and sync pages are made here but
 * stay hidden until their slide ends. A button's slot either opens a web page through
 * openWebPage() or emits a signal for the main window to act on. The tick box state lives in
 * QSettings, read once on construction and written on each click.
 */
#include "BWFirstRunWelcomeWindow.h"

#include "FontWeight.h"
#include "Logging.h"
#include "MakerSite.h"
#include "UnopenedUrlNotice.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QUrl>

namespace {

// Holds the text "1" or "0". The constructor reads it and toggleShowOnOpen() writes it, so both
// must keep to the same form.
const QString kShowKey = QStringLiteral("showFirstRunWelcomeDialog");
const QString kActionIcon = QStringLiteral(":/Pictorium Desktop/FirstRunWelcomeButtonAction02.png");
const QString kLinkIcon = QStringLiteral(":/Pictorium Desktop/OpenInBrowserIcon16px.png");
const QString kNextIcon = QStringLiteral(":/Pictorium Desktop/FirstRunWelcomeButtonNextPage.png");
const QString kBackIcon = QStringLiteral(":/Pictorium Desktop/FirstRunWelcomeButtonPrevPage.png");

// The transparent border at rest is as wide as the white one on hover, so the caption does not
// shift when the frame appears.
const QString kTextButtonStyle = QStringLiteral(
    "QToolButton { border: 1px solid transparent; color: white; }"
    "QToolButton:hover:!pressed { border: 1px solid white; border-radius: 3px;"
    " background-color: rgba(255, 255, 255, 50); }"
    "QToolButton:pressed { border: 1px solid white; border-radius: 3px;"
    " background-color: rgba(255, 255, 255, 150); }");

const QString kArrowButtonStyle = QStringLiteral(
    "QPushButton:hover:!pressed { border: 1px solid white; border-radius: 3px;"
    " background-color: rgba(255, 255, 255, 50); }"
    "QPushButton:pressed { border: none; background: none; }");

} // namespace

// The box and the close button are made without a parent; they become children of the dialog once
// the bottom row joins the dialog's layout.
BWFirstRunWelcomeWindow::BWFirstRunWelcomeWindow(QWidget *parent)
    : QDialog(parent)
    , m_showOnOpen(new QCheckBox)
    , m_close(new QPushButton)
{
    const QSettings settings;

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizeGripEnabled(false);
    setWindowTitle(tr("Welcome"));

    // Kept as a member because slideOutShow() takes the lower end of a slide from this picture's
    // height.
    m_background = QPixmap(QStringLiteral(":/Pictorium Desktop/FirstRunWelcomePage.png"));
    // Made before the buttons that lie on the picture: among siblings a later child is stacked
    // higher, so a label made after them would cover them.
    m_backgroundLabel = new QLabel(this);
    m_backgroundLabel->setObjectName(QStringLiteral("backgroundLabel"));
    m_backgroundLabel->setPixmap(m_background);

    m_showOnOpen->setObjectName(QStringLiteral("showOnOpenBox"));
    m_showOnOpen->setText(tr("Show this window when Tessaly opens"));
    // Bound to clicked, which only the user's action emits. The setChecked() at the end of the
    // constructor therefore does not write the setting back.
    connect(m_showOnOpen, &QCheckBox::clicked, this, &BWFirstRunWelcomeWindow::toggleShowOnOpen);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setText(tr("Close"));
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);

    // A little air above and below, so the row does not touch the picture
    // or the window's edge.
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 6, 0, 6);
    bottom->setSpacing(0);
    bottom->addSpacing(10);
    // The stretch of 100 against 0 gives the spare width to the box's cell, which keeps "Close" at
    // the right edge.
    bottom->addWidget(m_showOnOpen, 100, Qt::AlignLeft);
    bottom->addSpacing(10);
    bottom->addWidget(m_close, 0);
    bottom->addSpacing(10);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes its size from the layout alone: the picture plus the bottom row. The
    // buttons placed by setGeometry() do not count, so they have to fit inside the picture.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_backgroundLabel);
    layout->addLayout(bottom);

    QPushButton *next1 = makeArrowButton(kNextIcon, "nextSetupButton");
    next1->setGeometry(20, 350, 220, 90);
    connect(next1, &QPushButton::clicked, this, &BWFirstRunWelcomeWindow::welcomePageNextButton1Pressed);
    QPushButton *next2 = makeArrowButton(kNextIcon, "nextSyncButton");
    next2->setGeometry(270, 350, 220, 90);
    connect(next2, &QPushButton::clicked, this, &BWFirstRunWelcomeWindow::welcomePageNextButton2Pressed);
    // slideOutShow() hides both arrows when a page slides in, and slideInPage0Finished() brings
    // them back.
    m_nextButtons = { next1, next2 };

    buildSideBar();
    buildSetupPage();
    buildSyncPage();

    // A missing setting counts as "1", so the box is ticked on the first run. A value that is not
    // a number converts to 0 and leaves it unticked.
    m_showOnOpen->setChecked(settings.value(kShowKey, QStringLiteral("1")).toInt() == 1);
}

BWFirstRunWelcomeWindow::~BWFirstRunWelcomeWindow() = default;

// Makes a white caption with an icon beside it. The caption must come in already translated, and
// the caller sets the place and the click handler.
QToolButton *BWFirstRunWelcomeWindow::makeTextButton(const QString &caption, const char *name)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(QIcon(kActionIcon));
    button->setIconSize(QSize(16, 16));
    button->setFont(FontWeight::arial(10));
    button->setStyleSheet(kTextButtonStyle);
    return button;
}

// The size is fixed at 220 by 90 here, so a caller's setGeometry() can only move the button;
// another size given there would have no effect.
QPushButton *BWFirstRunWelcomeWindow::makeArrowButton(const QString &icon, const char *name)
{
    auto *button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFixedSize(220, 90);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(80, 80));
    button->setStyleSheet(kArrowButtonStyle);
    return button;
}

// Marks a row that leads to a web page. Make it after its button, so that it is stacked above it.
QLabel *BWFirstRunWelcomeWindow::makeLinkIcon(const QRect &geometry)
{
    auto *icon = new QLabel(this);
    icon->setPixmap(QPixmap(kLinkIcon));
    icon->setGeometry(geometry);
    return icon;
}

void BWFirstRunWelcomeWindow::buildSideBar()
{
    // One row of the side bar: y is the top of its button in the dialog, and slot is what a click
    // calls.
    struct Link
    {
        const char *caption;
        const char *name;
        int y;
        void (BWFirstRunWelcomeWindow::*slot)();
    };
    // QT_TR_NOOP only marks a caption for the translation tools; the lookup is done by tr() in the
    // loop below. The rows are 30 pixels apart, and the step from 295 to 355 leaves a gap between
    // the Tessaly links and the concept lessons.
    const Link links[] = {
        { QT_TR_NOOP("Tessaly Quick Intro"), "quickIntroButton", 235,
          &BWFirstRunWelcomeWindow::welcomePageInfoTessaly1Pressed },
        { QT_TR_NOOP("Online Manuals"), "onlineManualsButton", 265,
          &BWFirstRunWelcomeWindow::welcomePageInfoTessaly2Pressed },
        { QT_TR_NOOP("Start Tessaly Tutorial"), "sideTutorialButton", 295,
          &BWFirstRunWelcomeWindow::welcomePageInfoTessaly3Pressed },
        { QT_TR_NOOP("Contexts"), "contextsButton", 355, &BWFirstRunWelcomeWindow::welcomePageInfoConcepts1Pressed },
        { QT_TR_NOOP("AID"), "aidButton", 385, &BWFirstRunWelcomeWindow::welcomePageInfoConcepts2Pressed },
        { QT_TR_NOOP("RACI Matrix"), "raciButton", 415, &BWFirstRunWelcomeWindow::welcomePageInfoConcepts3Pressed },
    };
    for (const Link &link : links) {
        QToolButton *button = makeTextButton(tr(link.caption), link.name);
        button->setGeometry(550, link.y, 230, 22);
        connect(button, &QToolButton::clicked, this, link.slot);
        // Button and icon go into the same list, so they hide and show together. The offset of 3
        // centres the 16 pixel icon in the 22 pixel row: (22 - 16) / 2. Its right end, 760 + 16 =
        // 776, stays inside the button's, 550 + 230 = 780.
        m_sideBar << button << makeLinkIcon(QRect(760, link.y + 3, 16, 16));
    }
}

// Makes the setup page's widgets once; later slides only show and hide them.
// slideInPage1Finished() shows them when the page picture has come to rest.
void BWFirstRunWelcomeWindow::buildSetupPage()
{
    QPushButton *back = makeArrowButton(kBackIcon, "setupBackButton");
    back->setGeometry(150, 20, 220, 90);
    connect(back, &QPushButton::clicked, this, &BWFirstRunWelcomeWindow::setupDemoPageBackButtonPressed);
    QToolButton *create = makeTextButton(tr("Create Tutorial Entries"), "createTutorialButton");
    create->setGeometry(120, 335, 280, 30);
    connect(create, &QToolButton::clicked, this, &BWFirstRunWelcomeWindow::setupCreateTutorialButtonPressed);
    QToolButton *tutorial = makeTextButton(tr("Start Tessaly Tutorial"), "setupTutorialButton");
    tutorial->setGeometry(120, 365, 280, 30);
    connect(tutorial, &QToolButton::clicked, this, &BWFirstRunWelcomeWindow::setupShowTutorialButtonPressed);
    // Centred in the 30 pixel button at 365: 365 + (30 - 16) / 2 = 372. The other two buttons of
    // this page open no web page and carry no icon.
    QLabel *tutorialLink = makeLinkIcon(QRect(380, 372, 16, 16));
    QToolButton *import = makeTextButton(tr("Import"), "importButton");
    import->setGeometry(120, 410, 280, 30);
    connect(import, &QToolButton::clicked, this, &BWFirstRunWelcomeWindow::setupImportButtonPressed);
    // Every widget of the page has to be in this list. One left out would already show on the
    // start page and would stay there after going back.
    m_setupPage = { back, create, tutorial, tutorialLink, import };
    // An explicit hide() is needed, since showing the dialog also shows each child that was not
    // hidden by hand.
    for (QWidget *w : std::as_const(m_setupPage))
        w->hide();
}

// Works like buildSetupPage(), for slideInPage2Finished(). The back arrow sits at the same place
// and calls the same slot as the setup page's, as both pages return to the start page.
void BWFirstRunWelcomeWindow::buildSyncPage()
{
    QPushButton *back = makeArrowButton(kBackIcon, "syncBackButton");
    back->setGeometry(150, 20, 220, 90);
    connect(back, &QPushButton::clicked, this, &BWFirstRunWelcomeWindow::setupDemoPageBackButtonPressed);
    QToolButton *cloudManual = makeTextButton(tr("Open Tessaly Cloud Sync Manual"), "cloudManualButton");
    cloudManual->setGeometry(120, 335, 280, 30);
    connect(cloudManual, &QToolButton::clicked, this, &BWFirstRunWelcomeWindow::syncCloudTutorialButtonPressed);
    QLabel *cloudLink = makeLinkIcon(QRect(380, 342, 16, 16));
    QToolButton *cloudSetup = makeTextButton(tr("Setup Tessaly Cloud Sync"), "cloudSetupButton");
    cloudSetup->setGeometry(120, 365, 280, 30);
    connect(cloudSetup, &QToolButton::clicked, this, &BWFirstRunWelcomeWindow::syncCloudSetupButtonPressed);
    QToolButton *wifiManual = makeTextButton(tr("Open Tessaly WiFi Sync Manual"), "wifiManualButton");
    wifiManual->setGeometry(120, 410, 280, 30);
    connect(wifiManual, &QToolButton::clicked, this, &BWFirstRunWelcomeWindow::syncWifiTutorialButtonPressed);
    QLabel *wifiLink = makeLinkIcon(QRect(380, 417, 16, 16));
    // As for the setup page, a widget missing from this list would never be hidden. The cloud
    // set-up row has no icon because it asks for the options, not for a web page.
    m_syncPage = { back, cloudManual, cloudLink, cloudSetup, wifiManual, wifiLink };
    for (QWidget *w : std::as_const(m_syncPage))
        w->hide();
}

// clicked comes after the box has changed, so isChecked() is already the new state. The choice is
// stored at once and does not wait for the window to close.
void BWFirstRunWelcomeWindow::toggleShowOnOpen()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::toggleShowOnOpen()";
    QSettings settings;
    settings.setValue(kShowKey, m_showOnOpen->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

QUrl BWFirstRunWelcomeWindow::webPageUrl(WebPage page)
{
    // Indexed by the WebPage value, so the order must follow the enum: AidLesson is 3 and takes
    // the fourth path, "/manuals/concepts/aid/". A page added to the enum needs its path at the
    // same position.
    static const char *const paths[] = {
        "/tessaly/quick-intro/desktop/", "/support/",           "/manuals/concepts/contexts/",
        "/manuals/concepts/aid/",        "/manuals/concepts/raci/", "/manuals/sync/cloud/",
        "/manuals/sync/wifi/",
    };
    return MakerSite::page(QString::fromLatin1(paths[page]));
}

void BWFirstRunWelcomeWindow::openWebPage(WebPage page)
{
    UnopenedUrlNotice::openOrTell(this, webPageUrl(page));
}

void BWFirstRunWelcomeWindow::welcomePageInfoTessaly1Pressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::welcomePageInfoTessaly1Pressed()";
    openWebPage(QuickIntro);
}

void BWFirstRunWelcomeWindow::welcomePageInfoTessaly2Pressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::welcomePageInfoTessaly2Pressed()";
    openWebPage(OnlineManuals);
}

// Unlike the other side bar slots this opens nothing itself. It emits the same signal as
// setupShowTutorialButtonPressed(), so one connection serves both tutorial buttons.
void BWFirstRunWelcomeWindow::welcomePageInfoTessaly3Pressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::welcomePageInfoTessaly3Pressed()";
    emit showTutorialRequested();
}

void BWFirstRunWelcomeWindow::welcomePageInfoConcepts1Pressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::welcomePageInfoConcepts1Pressed()";
    openWebPage(ContextsLesson);
}

void BWFirstRunWelcomeWindow::welcomePageInfoConcepts2Pressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::welcomePageInfoConcepts2Pressed()";
    openWebPage(AidLesson);
}

void BWFirstRunWelcomeWindow::welcomePageInfoConcepts3Pressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::welcomePageInfoConcepts3Pressed()";
    openWebPage(RaciLesson);
}

void BWFirstRunWelcomeWindow::setupCreateTutorialButtonPressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::setupCreateTutorialButtonPressed()";
    // Passes this dialog along so that the message boxes come up over it and not over the main
    // window behind.
    emit createTutorialRequested(this);
}

void BWFirstRunWelcomeWindow::setupShowTutorialButtonPressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::setupShowTutorialButtonPressed()";
    emit showTutorialRequested();
}

void BWFirstRunWelcomeWindow::setupImportButtonPressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::setupImportButtonPressed()";
    emit importRequested();
}

void BWFirstRunWelcomeWindow::syncCloudTutorialButtonPressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::syncCloudTutorialButtonPressed()";
    openWebPage(CloudSyncManual);
}

void BWFirstRunWelcomeWindow::syncCloudSetupButtonPressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::syncCloudSetupButtonPressed()";
    // The page goes out as a plain index, so kCloudSyncPage has to change whenever the options
    // dialog's pages are reordered.
    emit preferencesRequested(kCloudSyncPage);
}

void BWFirstRunWelcomeWindow::syncWifiTutorialButtonPressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::syncWifiTutorialButtonPressed()";
    openWebPage(WifiSyncManual);
}
