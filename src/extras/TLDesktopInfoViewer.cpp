/*
 * Builds a frameless panel around one centred label, places it on the primary screen, shows it,
 * and lets a timer close it, which also deletes it. showUrlAdded runs the whole path: it picks the
 * text for the target uid, makes a panel without a parent and calls showToFade, whose timer ends
 * in fadeOut. The panel frees itself, so a pointer to it is good only until it closes.
 */
#include "TLDesktopInfoViewer.h"

#include "Logging.h"
#include "ProjectColumn.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

TLDesktopInfoViewer::TLDesktopInfoViewer(QWidget *parent, const QString &message)
    : QWidget(parent)
{
    resize(kPanelWidth, kPanelHeight);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, kPanelWidth, kPanelHeight);
    setGeometry(placement(screenRect));

    // Made without a parent: setLayout below hands both the label and the layout to the panel,
    // which frees them.
    m_label = new QLabel(message);
    m_label->setMinimumSize(kPanelWidth, kPanelHeight);
    m_label->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_label, 0, Qt::AlignCenter);
    layout->addStretch();
    setLayout(layout);

    setStyleSheet(QStringLiteral("QFrame { background: transparent; }"
                                 "QLabel { background-color: rgba(0, 0, 0, 180); color: white;"
                                 " font: bold 24px \"Arial\"; border-radius: 10px; border: 2px inset white; }"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

TLDesktopInfoViewer::~TLDesktopInfoViewer() = default;

// Dividing the spare width by 2.3 instead of 2 moves the panel left of the centre. On a 1920 by
// 1080 screen x is 1240 / 2.3 = 539, where centring would give 620, and y is 980 * 0.5 = 490. The
// screen's own origin is added last, so a screen that does not begin at (0, 0) works too.
QRect TLDesktopInfoViewer::placement(const QRect &screen)
{
    // Truncated toward zero, as a narrow screen gives a negative offset.
    const int x = static_cast<int>((screen.width() - kPanelWidth) / 2.3);
    const int y = static_cast<int>((screen.height() - kPanelHeight) * 0.5);
    return QRect(screen.x() + x, screen.y() + y, kPanelWidth, kPanelHeight);
}

QString TLDesktopInfoViewer::text() const
{
    return m_label->text();
}

void TLDesktopInfoViewer::showToFade(const QString &message)
{
    qCDebug(lcExtras) << "void TLDesktopInfoViewer::showToFade(QString)";
    if (!message.isEmpty())
        m_label->setText(message);
    setVisible(true);
    // Bound to the panel: a timer left over from an earlier call dies with it.
    QTimer::singleShot(kShowMs, this, &TLDesktopInfoViewer::fadeOut);
}

void TLDesktopInfoViewer::fadeOut()
{
    qCDebug(lcExtras) << "void TLDesktopInfoViewer::fadeOut()";
    setVisible(false);
    // Hiding alone would keep the panel in memory: it is close() that sets off WA_DeleteOnClose,
    // and it does so for a hidden widget too.
    close();
}

QString TLDesktopInfoViewer::urlAddedText(const QString &target)
{
    QString list = QStringLiteral("Inbox");
    // A uid that matches neither review target keeps the plain "Inbox".
    if (target == ProjectTreeUid::ReviewToday)
        list = QStringLiteral("Inbox for review today");
    else if (target == ProjectTreeUid::ReviewTomorrow)
        list = QStringLiteral("Inbox for review tomorrow");
    return QStringLiteral("URL added to ") + list;
}

TLDesktopInfoViewer *TLDesktopInfoViewer::showUrlAdded(const QString &target)
{
    auto *notice = new TLDesktopInfoViewer(nullptr, QStringLiteral("Info Panel"));
    notice->showToFade(urlAddedText(target));
    return notice;
}
