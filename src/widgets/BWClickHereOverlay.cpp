/*
 * Draws one hint picture at a fixed place near the left edge and leaves the rest of the layer
 * unpainted.
 */
#include "BWClickHereOverlay.h"

#include <QPainter>
#include <QPixmap>

BWClickHereOverlay::BWClickHereOverlay(QWidget *parent)
    : QWidget(parent)
{
    setPalette(QPalette(Qt::transparent));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

BWClickHereOverlay::~BWClickHereOverlay() = default;

QString BWClickHereOverlay::hintPicturePath()
{
    return QStringLiteral(":/icons2/ClickHereToAddFirstAction400x200.png");
}

QRect BWClickHereOverlay::hintRect(const QSize &overlaySize)
{
    // An overlay 600 pixels high puts the picture on rows 200 to 399; below a height of 400 the
    // top turns negative and the picture is cut off.
    return QRect(47, overlaySize.height() - 400, 400, 200);
}

void BWClickHereOverlay::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setOpacity(1.0);
    p.drawPixmap(hintRect(size()), QPixmap(hintPicturePath()));
}
