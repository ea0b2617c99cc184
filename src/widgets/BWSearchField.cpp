/*
 * Paints a bar background beneath a standard line edit and an icon over its right end, which also
 * acts as a button.
 */
#include "BWSearchField.h"

#include "BWBarBackground.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

BWSearchField::BWSearchField(QWidget *parent)
    : QLineEdit(parent)
{
    // The right inset keeps typed text clear of the icon.
    setStyleSheet(QStringLiteral("border-width: 1px; border-style: solid; border-radius: 2px; "
                                 "padding-left: 2px; padding-right: 26px; border-color: lightgray; margin: 2px;"));
    // Needed for mouseMoveEvent() to set the cursor while no button is held.
    setMouseTracking(true);
}

BWSearchField::~BWSearchField() = default;

QSize BWSearchField::minimumSizeHint() const
{
    return QSize(140, 23);
}

void BWSearchField::paintEvent(QPaintEvent *event)
{
    const int w = width();
    {
        // The block ends this painter before the base class paints: a widget can have only one
        // active painter at a time.
        QPainter p(this);
        BWBarBackground::paint(&p, w, height());
    }

    QLineEdit::paintEvent(event);

    QPainter p(this);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setOpacity(0.8);
    if (text().isEmpty())
        p.drawPixmap(QRect(w - 20, 5, 13, 13), QPixmap(QStringLiteral(":/icons/06-magnifying-glass.png")));
    else
        p.drawPixmap(QRect(w - 20, 4, 15, 15), QPixmap(QStringLiteral(":/icons2/SearchFieldClearButton15px.png")));
}

void BWSearchField::mouseMoveEvent(QMouseEvent *event)
{
    QLineEdit::mouseMoveEvent(event);
    const qreal x = event->position().x();
    setCursor(x > 20 && x < width() - 21 ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void BWSearchField::mouseReleaseEvent(QMouseEvent *event)
{
    // Matches the icon's left edge: in a field 140 wide, releases beyond x 120 count. The signal
    // goes out whether or not there is text, and before the base class handles the release.
    if (event->position().x() > width() - 20) {
        event->accept();
        Q_EMIT clearClicked();
    }
    QLineEdit::mouseReleaseEvent(event);
}
