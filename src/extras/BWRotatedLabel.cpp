/*
 * Paints a label's text as a filled outline turned about its own centre, and brings a chosen
 * window forward when pressed. setAngle() picks the angle and anchor that paintEvent() reads, and
 * setMainWindow() supplies the window that mousePressEvent() restores and raises. The anchors are
 * fixed points chosen for the fixed size that both size hints return.
 */
#include "BWRotatedLabel.h"

#include "FontWeight.h"
#include "Logging.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

BWRotatedLabel::BWRotatedLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
}

BWRotatedLabel::~BWRotatedLabel() = default;

void BWRotatedLabel::setAngle(int angle)
{
    m_angle = angle;
    if (angle == 90)
        m_anchor = QPointF(12, 60);
    else if (angle == 270)
        m_anchor = QPointF(8, 60);
}

void BWRotatedLabel::setMainWindow(QWidget *window)
{
    // Held in a QPointer, so it turns null when the window is destroyed and a later press does
    // nothing.
    m_mainWindow = window;
}

QSize BWRotatedLabel::sizeHint() const
{
    return QSize(20, 120);
}

QSize BWRotatedLabel::minimumSizeHint() const
{
    return QSize(20, 120);
}

void BWRotatedLabel::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcExtras) << "void BWRotatedLabel::mousePressEvent(QMouseEvent*)";
    event->accept();
    if (!m_mainWindow)
        return;
    // Showing and activating leave a minimised window minimised.
    if (m_mainWindow->isMinimized())
        m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    m_mainWindow->setVisible(true);
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void BWRotatedLabel::paintEvent(QPaintEvent *event)
{
    // The frame draws the style sheet's background and corners; the text is
    // ours.
    QFrame::paintEvent(event);

    QFont font = FontWeight::arial(11, 50, true);
    font.setStyleHint(QFont::SansSerif);
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text());

    // The outline starts at the baseline origin, so its bounds usually begin above zero; middle is
    // measured from those same bounds.
    const QRect bounds = QFontMetrics(font).boundingRect(text());
    const QPointF middle(bounds.left() + bounds.width() / 2.0, bounds.top() + bounds.height() / 2.0);

    QPainter p(this);
    // Transforms apply to the text in reverse order: middle moves to the origin, is rotated there,
    // moves back, and finally lands on m_anchor.
    p.translate(m_anchor - middle);
    p.setRenderHints(QPainter::TextAntialiasing | QPainter::Antialiasing);
    p.translate(middle);
    p.rotate(m_angle);
    p.translate(-middle);
    p.fillPath(path, Qt::white);
}
