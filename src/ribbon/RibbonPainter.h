#pragma once

#include <QRect>
#include <QString>

class QColor;
class QFont;
class QPainter;
class QPointF;
class QRectF;

namespace Ribbon {

struct RibbonTheme;

// Drawing of the ribbon's parts in a theme, shared by its widgets.
namespace RibbonPainter {

enum class Panel { None, Hover, Pressed, Checked, CheckedHover };

// The rounded highlight behind a button in the given state.
void paintPanel(QPainter &p, const QRectF &rect, const RibbonTheme &theme, Panel panel);
// The gradient of a page with its border.
void paintPageBackground(QPainter &p, const QRect &rect, const RibbonTheme &theme);
// A group's frame with its caption band and title at the bottom.
void paintGroup(QPainter &p, const QRect &rect, const QString &title, const RibbonTheme &theme,
                const QFont &font);
// A tab; a selected tab opens onto the page below it.
void paintTab(QPainter &p, const QRect &rect, const QString &text, bool selected, bool hover,
              const RibbonTheme &theme, const QFont &font);
void paintSeparator(QPainter &p, int x, int top, int bottom, const RibbonTheme &theme);
// A small downward triangle centred on the point.
void paintArrow(QPainter &p, const QPointF &centre, const QColor &colour);

// A text as shown: single '&' mnemonics dropped, "&&" shown as '&'.
QString displayText(const QString &text);

} // namespace RibbonPainter
} // namespace Ribbon
