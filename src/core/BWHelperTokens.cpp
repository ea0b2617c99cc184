/*
 * Measures and paints tokens, names protection levels and finds a token in a list. tokenSize and
 * drawToken both take their geometry from layoutToken, so measured and painted boxes follow the
 * same rules and differ only by the font metrics of the device. A change to a margin therefore
 * belongs in layoutToken.
 */
#include "BWHelper.h"

#include "ShownText.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The fourth number is the opacity out of 255: plain and highlighted boxes let the background
// through, the selected one is solid.
const QColor kPlainFill(164, 189, 236, 50);
const QColor kHighlightedFill(109, 149, 224, 80);
const QColor kSelectedFill(109, 149, 224);
const QColor kRoleColour(109, 149, 224);
const QColor kDividerColour(109, 149, 224, 100);
// A token is one short line: a name of megabytes shows its beginning.
constexpr qsizetype kTokenChars = 300;

QString shownSubject(const QString &text)
{
    // Used for measuring as well as painting; if only one of them shortened the text, the box
    // would not fit it.
    return text.size() > kTokenChars ? ShownText::line(text, kTokenChars) + QChar(0x2026) : text;
}

// Where the parts of one token go. Every length scales with the unit (1 on
// screen, 4 on paper).
struct TokenLayout
{
    bool hasRole = false;
    // Width of the whole box, margins and role column included.
    int width = 0;
    QRect textRect;
    QRect roleRect;
    int dividerX = 0;
};

TokenLayout layoutToken(const QFontMetrics &metrics, const QRect &rect, const QString &role,
                        const QString &text, int unit)
{
    TokenLayout layout;
    // Only a role of exactly one character gets a column; a longer one is laid out as if there
    // were none.
    layout.hasRole = role.size() == 1;
    const QRect bounds = metrics.boundingRect(rect, Qt::AlignLeft, shownSubject(text));
    // QRect::right() is the last column inside, hence the 1. With rect.left() at 10 and a right
    // edge of 59 the text is 50 wide.
    const int textWidth = bounds.right() + 1 - rect.left();
    // 20 is the 15 units left of the text plus 5 after it, and 10 is 5 plus 5. Keep these in step
    // with textLeft below.
    layout.width = textWidth + (layout.hasRole ? 20 : 10) * unit;

    // The added 1 rounds an odd remainder up: height 20 with a 15-pixel font starts 3 below the
    // top, not 2.
    const int textTop = rect.top() + (rect.height() + 1 - metrics.height()) / 2;
    const int textLeft = rect.left() + (layout.hasRole ? 15 : 5) * unit;
    // A full line high: a rectangle that ended at the bounding box's bottom
    // would clip the descenders whenever the box is taller than one line.
    layout.textRect = QRect(textLeft, textTop, textWidth, metrics.height());
    layout.roleRect = QRect(rect.left() + 3 * unit, textTop, 8 * unit, metrics.height());
    layout.dividerX = layout.roleRect.left() + layout.roleRect.width() + 2 * unit;
    return layout;
}

} // namespace

QString BWHelper::protectionLevelName(int level)
{
    switch (level) {
    case 1:
        return tr("Controlled Unclassified");
    case 2:
        return tr("Restricted");
    case 3:
        return tr("Confidential");
    case 4:
        return tr("Secret");
    case 5:
        return tr("Top Secret");
    default:
        return tr("Unclassified");
    }
}

QSize BWHelper::tokenSize(const QFont &font, const QRect &rect, const QString &role,
                          const QString &text, int unit)
{
    return QSize(layoutToken(QFontMetrics(font), rect, role, text, unit).width, rect.height());
}

QSize BWHelper::drawToken(QPainter *painter, const QFont &font, const QRect &rect,
                          const QString &role, const QString &text, bool highlighted,
                          bool selected, int unit)
{
    // Without a painter that is painting there is no device to measure on, so the screen size is
    // returned and nothing is drawn.
    if (!painter || !painter->isActive())
        return tokenSize(font, rect, role, text, unit);
    // Measured on the device painted on, so that tokens on paper line up.
    const TokenLayout layout =
        layoutToken(QFontMetrics(font, painter->device()), rect, role, text, unit);
    const bool onPaper = unit >= 2;

    // Paired with restore() at the end, so the caller's pen, brush and font survive.
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? kSelectedFill : highlighted ? kHighlightedFill : kPlainFill);
    painter->drawRoundedRect(QRect(rect.left(), rect.top(), layout.width, rect.height()),
                             5 * unit, 5 * unit, Qt::AbsoluteSize);
    painter->setBrush(Qt::NoBrush);
    painter->setFont(font);

    if (layout.hasRole) {
        // A pen of width 0 is one device pixel wide at any scale.
        painter->setPen(QPen(selected ? QColor(Qt::white) : kDividerColour, 0));
        painter->drawLine(layout.dividerX, rect.top() + unit, layout.dividerX,
                          rect.top() + rect.height() - unit);
        QColor roleColour = kRoleColour;
        if (onPaper)
            roleColour = Qt::black;
        else if (selected)
            roleColour = Qt::white;
        painter->setPen(QPen(roleColour, 1));
        painter->drawText(layout.roleRect, Qt::AlignCenter, role);
    }

    // White text needs the solid selected fill and a screen; on paper the text stays black even
    // when selected.
    painter->setPen(!onPaper && selected ? QColor(Qt::white) : QColor(Qt::black));
    painter->drawText(layout.textRect, 0, shownSubject(text));
    painter->restore();
    return QSize(layout.width, rect.height());
}

int BWHelper::indexOfToken(const QList<QStringList> &tokens, const QStringList &token)
{
    // value() gives an empty string for a missing entry, so a token without a role matches one
    // whose role is empty. Entries after the second are not compared.
    const QString uid = token.value(0);
    const QString role = token.value(1);
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).value(0) == uid && tokens.at(i).value(1) == role)
            return i;
    }
    return -1;
}
