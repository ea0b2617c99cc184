/*
 * Shows a picture as a frameless window and writes the current message over it. The message, its
 * colour and its alignment are kept as members, so any later repaint draws the same line again.
 * The picture is the label's own pixmap, which also decides the window's size in showCentered, so
 * it should be set before that call.
 */
#include "BWTransparentSplash.h"

#include "FontWeight.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

BWTransparentSplash::BWTransparentSplash(QWidget *parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background:transparent"));
    m_message = QString();
    m_colour = Qt::white;
    m_alignment = 0;
}

BWTransparentSplash::~BWTransparentSplash() = default;

void BWTransparentSplash::showMessage(const QString &message, int alignment, const QColor &colour)
{
    m_message = message;
    m_alignment = alignment;
    m_colour = colour;
    repaint();
}

// On a screen 1080 high, a splash of 400 has t = 340 and is placed at 340 - 113 = 227, with 453
// left below. With t of 100 or less it stays in the middle. Adding the screen's origin keeps it on
// the right monitor.
QRect BWTransparentSplash::centeredGeometry(const QSize &splash, const QRect &screen)
{
    const int w = splash.width();
    const int h = splash.height();
    const int x = (screen.width() - w) / 2;
    const int t = (screen.height() - h) / 2;
    // About a third of the free height above the banner, two thirds below.
    const int y = t > 100 ? t - t / 3 : t;
    return QRect(screen.x() + x, screen.y() + y, w, h);
}

void BWTransparentSplash::showCentered()
{
    const QPixmap pm = pixmap();
    const QSize size = pm.isNull() ? this->size() : pm.size();
    const QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the splash's own size stands in, which puts it at (0, 0).
    const QRect screenRect = scr ? scr->geometry() : QRect(QPoint(0, 0), size);
    setGeometry(centeredGeometry(size, screenRect));
    show();
}

// Replaces the label's painting altogether, so a text set on the label itself isn't drawn.
void BWTransparentSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing
                     | QPainter::TextAntialiasing);
    const QPixmap pm = pixmap();
    if (!pm.isNull()) {
        p.drawPixmap(0, 0, pm);
        p.setPen(m_colour);
        p.setFont(FontWeight::arial(9, 75, true));
        // Counted from the top of the picture, so the line needs a picture at least 200 high to
        // show whole. It runs from x 15 to 5 pixels before the right edge.
        p.drawText(QRect(15, 180, width() - 20, 20), m_alignment, m_message);
    } else {
        p.drawText(QRect(15, height() - 36, width() - 20, 20), m_alignment, m_message);
    }
}
