/*
 * Shows a narrow strip at the left or right edge of the primary screen that widens under the mouse
 * or a drag and reports what is dropped on it. reloadSettings reads the position, works out the
 * folded and opened rectangles and builds the label and frames anew. Enter and drag events open
 * the strip at once through composeAndSetLayout, while leaving or dropping starts m_collapseTimer,
 * whose timeout folds it in slideOut. A drop is matched to a target uid by its height in the
 * window and passed on with newItemDropped.
 */
#include "BWDropTargetWindow.h"

#include "BWDropFrame.h"
#include "BWRotatedLabel.h"
#include "Logging.h"
#include "ProjectColumn.h"

#include <QBoxLayout>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSettings>

namespace {

struct Target
{
    const char *caption;
    const char *icon;
    // Only the address is taken here and the string is read in targetAt, so the table does not
    // depend on the order in which static objects are constructed.
    const QString *uid;
};

// Top to bottom.
const Target kTargets[] = {
    { "Inbox", ":icons/QuickEntryInboxIconGray22.png", &ProjectTreeUid::Inbox },
    { "Review Today", ":icons2/ListReviewByDateMono22px.png", &ProjectTreeUid::ReviewToday },
    { "Review Tomorrow", ":icons2/ListReviewByDateMono22px.png", &ProjectTreeUid::ReviewTomorrow },
};

// Pixels: the gap above the strip, its height, and its width when folded and when opened.
const int kTop = 40;
const int kHeight = 120;
const int kCollapsedWidth = 20;
const int kExpandedWidth = 200;

// The tab's corners are rounded on its inner side; its dark end faces the
// screen edge.
QString styleSheetFor(int position)
{
    // On the left the gradient runs from x 0 to x 1, on the right from 1 to 0. Each arg call fills
    // the lowest marker left, so the calls must keep the order %1 to %4.
    const bool left = position == 0;
    return QStringLiteral("QFrame { background: transparent; }"
                          "QLabel { color: white; font: bold 15px;"
                          " background: qlineargradient(x1: %1, y1: 0, x2: %2, y2: 0,"
                          " stop: 0 #222222, stop: 1 #666666);"
                          " %3: 8px; %4: 8px; }")
        .arg(left ? 0 : 1)
        .arg(left ? 1 : 0)
        .arg(left ? QStringLiteral("border-top-right-radius") : QStringLiteral("border-top-left-radius"))
        .arg(left ? QStringLiteral("border-bottom-right-radius") : QStringLiteral("border-bottom-left-radius"));
}

} // namespace

BWDropTargetWindow::BWDropTargetWindow(QWidget *parent)
    : QWidget(parent)
{
    m_mainLayout = new QHBoxLayout;
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    setLayout(m_mainLayout);

    m_collapseTimer.setInterval(kCollapseMs);
    connect(&m_collapseTimer, &QTimer::timeout, this, &BWDropTargetWindow::slideOut);

    // Before the first show: a translucent window needs it when it is made.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);

    // Comes last: it fills m_mainLayout and may show the window, and changing the window flags
    // after that would hide it again.
    reloadSettings();
}

BWDropTargetWindow::~BWDropTargetWindow()
{
    removeTargets();
}

void BWDropTargetWindow::setMainWindow(QWidget *window)
{
    // Kept as well as passed on, because each reload makes a new label that needs it.
    m_mainWindow = window;
    if (m_label)
        m_label->setMainWindow(window);
}

BWDropTargetWindow::Strip BWDropTargetWindow::stripGeometry(int position, const QRect &screen)
{
    if (position == 1) {
        // The last pixel column of the screen. With x 0 and width 1920 it is 1919, so the folded
        // strip starts at 1900 and the opened one at 1720, both ending at 1919.
        const int right = screen.x() + screen.width() - 1;
        return { QRect(right - kCollapsedWidth + 1, screen.y() + kTop, kCollapsedWidth, kHeight),
                 QRect(right - kExpandedWidth + 1, screen.y() + kTop, kExpandedWidth, kHeight) };
    }
    return { QRect(screen.x(), screen.y() + kTop, kCollapsedWidth, kHeight),
             QRect(screen.x(), screen.y() + kTop, kExpandedWidth, kHeight) };
}

void BWDropTargetWindow::removeTargets()
{
    if (m_labelColumn)
        m_mainLayout->removeItem(m_labelColumn);
    if (m_targetRow)
        m_mainLayout->removeItem(m_targetRow);
    // The columns never own their widgets, and for position 2 nothing
    // took them in.
    delete m_labelColumn;
    // Takes m_targetColumn with it, its child layout, which is why that pointer is only cleared
    // below.
    delete m_targetRow;
    m_labelColumn = nullptr;
    m_targetRow = nullptr;
    m_targetColumn = nullptr;
    delete m_label;
    m_label = nullptr;
    qDeleteAll(m_frames);
    m_frames.clear();
}

void BWDropTargetWindow::reloadSettings()
{
    qCDebug(lcExtras) << "void BWDropTargetWindow::reloadSettings()";
    const QSettings settings;
    m_position = settings.value(QStringLiteral("dropFramePosition"), 0).toInt();
    // Like a value that cannot be read, one no choice writes means the left edge.
    if (m_position < 0 || m_position > 2)
        m_position = 0;

    // Position 2 shows no strip, so the rectangles and sizes keep their earlier values.
    if (m_position == 0 || m_position == 1) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const Strip strip = stripGeometry(m_position, screen ? screen->geometry() : QRect());
        m_collapsedRect = strip.collapsed;
        m_expandedRect = strip.expanded;
        m_collapsedSize = strip.collapsed.size();
        m_expandedSize = strip.expanded.size();
    }
    setGeometry(m_collapsedRect);

    removeTargets();

    m_label = new BWRotatedLabel(nullptr, {});
    m_label->setMainWindow(m_mainWindow);
    m_label->setText(QStringLiteral("Tessaly"));
    m_label->setAngle(m_position == 1 ? 270 : 90);

    m_labelColumn = new QVBoxLayout;
    m_labelColumn->setContentsMargins(0, 0, 0, 0);
    m_labelColumn->setSpacing(0);
    m_labelColumn->addWidget(m_label);

    m_targetColumn = new QVBoxLayout;
    // Frames are appended in the order of kTargets; targetAt uses the same index for both lists.
    for (const Target &target : kTargets) {
        auto *frame = new BWDropFrame(QString::fromLatin1(target.caption), QIcon(QString::fromLatin1(target.icon)));
        m_frames.append(frame);
        m_targetColumn->addWidget(frame);
    }
    m_targetRow = new QHBoxLayout;
    m_targetRow->addLayout(m_targetColumn);

    // The label column goes on the side away from the screen edge, where styleSheetFor rounds the
    // corners. The targets open between it and the edge.
    if (m_position == 0) {
        m_mainLayout->addLayout(m_targetRow);
        m_mainLayout->addLayout(m_labelColumn);
        setStyleSheet(styleSheetFor(0));
    } else if (m_position == 1) {
        m_mainLayout->addLayout(m_labelColumn);
        m_mainLayout->addLayout(m_targetRow);
        setStyleSheet(styleSheetFor(1));
    }

    if (m_position == 2) {
        hide();
    } else {
        // Folding first hides the frames explicitly, so show() leaves them hidden and the strip
        // appears narrow.
        slideOut();
        show();
    }
}

void BWDropTargetWindow::slideOut()
{
    // Once folded there is nothing left to wait for.
    m_collapseTimer.stop();
    for (BWDropFrame *frame : std::as_const(m_frames))
        frame->hide();
    // The fixed size has to change before setGeometry, which cannot go beyond the minimum and
    // maximum size still in force.
    if (m_collapsedSize.isValid())
        setFixedSize(m_collapsedSize);
    setGeometry(m_collapsedRect);
}

void BWDropTargetWindow::composeAndSetLayout(bool expanded)
{
    // Folding waits for the timer while opening is immediate. Coming back before the timeout stops
    // the timer, so the strip stays open; leaving again starts the full delay anew.
    if (!expanded) {
        m_collapseTimer.start(kCollapseMs);
        return;
    }
    m_collapseTimer.stop();
    if (m_expandedSize.isValid())
        setFixedSize(m_expandedSize);
    setGeometry(m_expandedRect);
    for (BWDropFrame *frame : std::as_const(m_frames))
        frame->show();
}

void BWDropTargetWindow::checkEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    Qt::DropAction action = Qt::IgnoreAction;
    if (data) {
        // The order decides for data in several formats: item or project ids win over URLs, and
        // URLs win over contexts. A context that also carries a URL is therefore copied, not
        // moved.
        if (data->hasFormat(QStringLiteral("fernlight/tlitems_id"))
            || data->hasFormat(QStringLiteral("fernlight/tlprojects_uid")))
            action = Qt::MoveAction;
        else if (!data->urls().isEmpty())
            action = Qt::CopyAction;
        else if (data->hasFormat(QStringLiteral("fernlight/tlcontexts_uid")))
            action = Qt::MoveAction;
    }
    // Followed by accept() rather than acceptProposedAction(), which would put the proposed action
    // back in place of this one.
    event->setDropAction(action);
    if (action == Qt::IgnoreAction)
        event->ignore();
    else
        event->accept();
}

QString BWDropTargetWindow::targetAt(int y) const
{
    // A frame's range takes in the row below it; where two ranges meet the
    // lower frame wins.
    QString target = *kTargets[0].uid;
    for (int i = 1; i < m_frames.size(); ++i) {
        // Frame geometry and the drop position are both in this window's coordinates. With frames
        // at top 40 and 80, each 40 high, y 80 fits both ranges and the later pass sets the lower
        // one. A y in no range tested here keeps the first target.
        const QRect frame = m_frames.at(i)->geometry();
        if (y >= frame.top() && y <= frame.top() + frame.height())
            target = *kTargets[i].uid;
    }
    return target;
}

void BWDropTargetWindow::enterEvent(QEnterEvent *)
{
    qCDebug(lcExtras) << "void BWDropTargetWindow::enterEvent(QEnterEvent*)";
    composeAndSetLayout(true);
}

void BWDropTargetWindow::leaveEvent(QEvent *)
{
    qCDebug(lcExtras) << "void BWDropTargetWindow::leaveEvent(QEvent*)";
    composeAndSetLayout(false);
}

void BWDropTargetWindow::dragEnterEvent(QDragEnterEvent *event)
{
    qCDebug(lcExtras) << "void BWDropTargetWindow::dragEnterEvent(QDragEnterEvent*)";
    checkEvent(event);
    // Opens for refused data too, since the answer given by checkEvent is not looked at.
    composeAndSetLayout(true);
}

void BWDropTargetWindow::dragMoveEvent(QDragMoveEvent *event)
{
    checkEvent(event);
}

void BWDropTargetWindow::dragLeaveEvent(QDragLeaveEvent *)
{
    qCDebug(lcExtras) << "void BWDropTargetWindow::dragLeaveEvent(QDragLeaveEvent*)";
    composeAndSetLayout(false);
}

void BWDropTargetWindow::dropEvent(QDropEvent *event)
{
    qCDebug(lcExtras) << "void BWDropTargetWindow::dropEvent(QDropEvent*)";
    // Looked up before anything folds, while the frames still have their opened geometry.
    const QString target = targetAt(qRound(event->position().y()));
    // The event lives only for the length of this call, so a receiver has to read it in a direct
    // connection, not a queued one.
    emit newItemDropped(event, target);
    // Qt sends no drag leave after a drop, so the folding delay is started here.
    composeAndSetLayout(false);
}
