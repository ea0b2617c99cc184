/*
 * Lays out, draws and hit-tests the field in place of the line edit's own painting and drop
 * handling. layoutTokens turns the tokens into rectangles, textRect starts the typed text behind
 * the last of them, and textCursorRect places the cursor from there. The mouse handlers look a
 * position up in the same rectangles and keep the index found, which paint hands to the token
 * drawing. A drop has its format checked first and then goes through addToken, like any other uid.
 */
#include "BWTokenizedLineEdit.h"

#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWHelper.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
const QString contextUidFormat = QStringLiteral("fernlight/tlcontexts_uid");
// The five buttons stand 12 pixels apart at the right end, the first one
// 62 pixels before it; each is 13 wide, so neighbours share a column.
const int firstButtonFromRight = 62;
// In a field 300 pixels wide the buttons start at 238, 250, 262, 274 and 286, and the last one
// ends at 298.
const int buttonPitch = 12;
const int buttonWidth = 13;
const qreal tokenGap = 4.0;
} // namespace

void BWTokenizedLineEdit::layoutTokens()
{
    m_tokenRects.clear();
    const int w = width();
    const int h = height();
    qreal x = tokenGap;
    // Tokens 50 and 30 pixels wide get left edges 4 and 58, and x ends at 92. Each is measured
    // against the width still left, and its rectangle takes the full height, so a click above or
    // below the drawn token still hits it.
    for (const QStringList &token : std::as_const(m_tokenList)) {
        const int left = int(x);
        const QRect room(left, 0, int(w - x), h);
        const QSize size = BWHelper::tokenSize(font(), room, token.value(1), token.value(2), 1);
        m_tokenRects.append(QRect(left, 0, size.width(), h));
        x += size.width() + tokenGap;
    }
    for (int i = 0; i < m_roleButtons.size(); ++i) {
        BWActionBarButton *button = m_roleButtons.at(i).button;
        // Without an item uid there is nothing the picker could link to, so the buttons stay
        // hidden.
        if (m_itemUID.isEmpty()) {
            button->hide();
            continue;
        }
        button->setGeometry(w - firstButtonFromRight + i * buttonPitch, 0, buttonWidth, h);
        button->show();
    }
}

QRect BWTokenizedLineEdit::textRect()
{
    // A differing count means the token list changed since the last layout, and last() below would
    // be the wrong token.
    if (m_tokenRects.size() != m_tokenList.size())
        layoutTokens();
    const int f = fontMetrics().height();
    int left = 4;
    if (!m_tokenRects.isEmpty()) {
        const QRect &last = m_tokenRects.last();
        // This is the last token's right edge plus 4: a rectangle at 58, 30 wide, ends at 87, so
        // the text starts at 91.
        left = last.left() + last.width() - 1 + 4;
    }
    // Centres one line of text: with a height of 25 and a font height of 16 the top is 5. The room
    // kept at the right is then 82 pixels, so it grows with the font, unlike the button positions.
    const int top = (height() + 1 - f) / 2;
    // The right end leaves room for the five buttons.
    return QRect(left, top, width() - left - (5 * f + 2), f);
}

QRect BWTokenizedLineEdit::textCursorRect()
{
    const QRect area = textRect();
    const QFontMetrics metrics = fontMetrics();
    // Measured on the elided text, as paint draws it, so the cursor stands behind the last visible
    // character and not at cursorPosition().
    const QString shown = metrics.elidedText(displayText(), Qt::ElideRight, area.width());
    const QRect bounds = metrics.boundingRect(area, Qt::AlignLeft, shown);
    const int x = qMax(1, bounds.right() + (m_tokenList.isEmpty() ? 1 : 2));
    return QRect(x, bounds.top(), 1, bounds.height());
}

void BWTokenizedLineEdit::drawTextCursor(bool visible)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    // White paints over a cursor drawn before.
    painter.fillRect(textCursorRect(), visible && m_selectedToken == -1 ? Qt::black : Qt::white);
}

void BWTokenizedLineEdit::paintEvent(QPaintEvent *event)
{
    // When just the cursor's own rectangle needs painting, the panel, tokens and text are left as
    // they are.
    if (event->rect() == textCursorRect() && (!m_tokenList.isEmpty() || !displayText().isEmpty())) {
        drawTextCursor(m_cursorVisible);
        return;
    }
    {
        // The block ends this painter before drawTextCursor opens its own: a widget can have one
        // active painter at a time.
        QPainter painter(this);
        paint(&painter);
    }
    drawTextCursor(m_cursorVisible);
}

void BWTokenizedLineEdit::paint(QPainter *p)
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, p, this);

    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    p->setClipRect(r);
    p->setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = fontMetrics();

    if (text().isEmpty() && m_tokenList.isEmpty() && !hasFocus() && !placeholderText().isEmpty()) {
        QRect line(r.left(), r.top() + (r.height() + 1 - metrics.height()) / 2, r.width(), metrics.height());
        // A glyph may reach left of its origin. With a minimum left bearing of -2 the line moves 3
        // pixels to the right, so the clip does not cut it; with 0 it moves by 1.
        line.setLeft(line.left() + qMax(0, -metrics.minLeftBearing()) + 1);
        const QPen oldPen = p->pen();
        QColor placeholder = palette().color(QPalette::Text);
        placeholder.setAlpha(128);
        p->setPen(placeholder);
        p->drawText(line, Qt::AlignLeft, metrics.elidedText(placeholderText(), Qt::ElideRight, line.width()));
        p->setPen(oldPen);
        return;
    }

    if (m_tokenRects.size() != m_tokenList.size())
        layoutTokens();
    qreal x = r.left() + tokenGap;
    for (int i = 0; i < m_tokenList.size(); ++i) {
        const QStringList &token = m_tokenList.at(i);
        const QRect room(int(x), r.top(), int(r.width() - x), r.height());
        // The drawn position advances by the size drawToken returns, while the hit rectangles come
        // from tokenSize. A change to gap or arguments has to be made in both places.
        const QSize size = BWHelper::drawToken(p, font(), room, token.value(1), token.value(2), i == m_hoveredToken,
                                               i == m_selectedToken, 1);
        x += size.width() + tokenGap;
    }

    p->setPen(palette().color(QPalette::Text));
    const QRect area = textRect();
    p->drawText(area, Qt::AlignLeft, metrics.elidedText(displayText(), Qt::ElideRight, area.width()));
}

void BWTokenizedLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // Both the room for tokens and the button positions depend on the width, so a resize needs a
    // new layout even with unchanged tokens.
    layoutTokens();
}

void BWTokenizedLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // Cleared first, so a click beside the tokens ends the selection.
    m_selectedToken = -1;
    for (int i = 0; i < m_tokenRects.size(); ++i) {
        if (m_tokenRects.at(i).contains(at))
            m_selectedToken = i;
    }
    if (m_selectedToken != -1)
        repaint();
    else
        update();
}

void BWTokenizedLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    QLineEdit::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QRect area = textRect();
    // Only the horizontal position counts: above and below the text line the pointer is still the
    // text cursor.
    setCursor(at.x() >= area.left() && at.x() <= area.right() ? Qt::IBeamCursor : Qt::ArrowCursor);
    int hovered = -1;
    for (int i = 0; i < m_tokenRects.size(); ++i) {
        if (m_tokenRects.at(i).contains(at))
            hovered = i;
    }
    // Repaints when the hovered token changes, not on every mouse move.
    if (hovered != m_hoveredToken) {
        m_hoveredToken = hovered;
        repaint();
    }
}

void BWTokenizedLineEdit::checkEvent(QDropEvent *event)
{
    // Only contexts from the project tree; text, links and items are refused.
    if (event->mimeData() && event->mimeData()->hasFormat(contextUidFormat)) {
        event->setDropAction(Qt::LinkAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

QString BWTokenizedLineEdit::droppedContextUID(const QDropEvent *event)
{
    // checkEvent has to accept the event first; it is what makes sure that there is mime data.
    QByteArray bytes = event->mimeData()->data(contextUidFormat);
    const int end = bytes.indexOf('\0');
    // The uid ends at the first zero byte: "ab" followed by two zeros gives "ab". Without a zero
    // all bytes are taken.
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

void BWTokenizedLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    checkEvent(event);
}

void BWTokenizedLineEdit::dragMoveEvent(QDragMoveEvent *event)
{
    // Asked again on each move, so that the proposed action stays a link throughout the drag.
    checkEvent(event);
}

void BWTokenizedLineEdit::dragLeaveEvent(QDragLeaveEvent *event)
{
    // The line edit's own handler is left out here, as in the other drag events.
    Q_UNUSED(event)
}

void BWTokenizedLineEdit::dropEvent(QDropEvent *event)
{
    checkEvent(event);
    if (!event->isAccepted())
        return;
    // The format alone does not make the uid valid; if addToken finds no such context, the drop is
    // turned back into a refused one.
    if (!addToken(droppedContextUID(event))) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}
