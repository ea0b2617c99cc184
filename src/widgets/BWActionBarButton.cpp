/*
 * Paints a button by hand and tracks a press through three flags. A press sets m_pressed and
 * m_armed and notes whether the pop-over is open; leaving disarms, and coming back while pressed
 * arms again. The release emits triggered() if still armed, then a field button clears its line
 * edit or toggles its pop-over, and the flags are reset last. Painting reads the armed and hovered
 * flags, which is why the handlers repaint after changing them.
 */
#include "BWActionBarButton.h"

#include "BWDateSegmentFiller.h"
#include "BWPopOver.h"
#include "FontWeight.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

BWActionBarButton::BWActionBarButton(int type, const QString &text, const QPixmap &pixmap, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
    , m_text(text)
    , m_pixmap(pixmap)
{
    setCursor(Qt::ArrowCursor);
}

BWActionBarButton::~BWActionBarButton() = default;

void BWActionBarButton::setText(const QString &text)
{
    m_text = text;
    repaint();
}

void BWActionBarButton::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

// Held in a QPointer, so an edit deleted elsewhere reads as null and the release handler goes on
// to the pop-over.
void BWActionBarButton::setLineEdit(QLineEdit *edit)
{
    m_lineEdit = edit;
}

void BWActionBarButton::setPicker(BWPopOver *picker)
{
    m_picker = picker;
}

QLineEdit *BWActionBarButton::lineEdit() const
{
    return m_lineEdit;
}

BWPopOver *BWActionBarButton::picker() const
{
    return m_picker;
}

QSize BWActionBarButton::minimumSizeHint() const
{
    switch (m_type) {
    case 0:
        return QSize(32, 58);
    case 2:
        return QSize(12, 12);
    case 3:
        return m_pixmap.size();
    default:
        return QSize(m_text.size() > 10 ? 75 : 58, 58);
    }
}

// Leaves m_pickerOpenAtPress alone, so a pop-over closed here during a press is not reopened by
// the release.
void BWActionBarButton::closePicker()
{
    if (m_picker)
        m_picker->hide();
}

void BWActionBarButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_armed = true;
    // Noted before closeAllPickers() goes out, since a receiver may hide the pop-over and
    // isVisible() would then be false.
    m_pickerOpenAtPress = m_picker && m_picker->isVisible();
    repaint();
    Q_EMIT closeAllPickers();
    event->accept();
}

void BWActionBarButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_armed)
        Q_EMIT triggered();
    if (isFieldButton()) {
        if (m_lineEdit) {
            m_lineEdit->setText(QString());
            m_lineEdit->setFocus(Qt::OtherFocusReason);
        } else if (m_picker) {
            togglePicker();
        }
    }
    // Reset after the toggle, because togglePicker() reads m_pickerOpenAtPress.
    m_pressed = false;
    m_armed = false;
    m_pickerOpenAtPress = false;
    repaint();
    event->accept();
}

// Needs a non-null m_picker; the release handler checks it.
void BWActionBarButton::togglePicker()
{
    if (m_picker->isVisible())
        m_picker->hide();
    else if (!m_pickerOpenAtPress)
        openPicker();
}

void BWActionBarButton::openPicker()
{
    const QSize size = m_picker->sizeForPopOver();
    const int w = size.width();
    const int h = size.height();
    QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = shown ? shown->geometry() : QRect();
    // The middle of the button's bottom row.
    const QPoint g = mapToGlobal(QPoint((width() - 1) / 2, height() - 1));
    // The pop-over overlaps the button either way. With a 1080 pixel high screen at y = 0, g.y() =
    // 900 and h = 200, the sum 1100 is past the bottom, so it opens above with top 702 and last
    // row 901, one below the button's bottom row.
    int top;
    // The screen's own bottom, so that a screen placed below another one
    // opens downward as well.
    if (g.y() + h <= screenRect.y() + screenRect.height()) {
        m_picker->setDirection(BWPopOver::Below);
        top = g.y() - height();
    } else {
        m_picker->setDirection(BWPopOver::Above);
        top = g.y() + 2 - h;
    }
    m_picker->setOpenerRect(QRect(mapToGlobal(QPoint(0, 0)), this->size()));
    m_picker->setGeometry(g.x() - w / 2, top, w, h);
    m_picker->show();
    m_picker->setFocus(Qt::OtherFocusReason);
}

void BWActionBarButton::enterEvent(QEnterEvent *)
{
    if (m_pressed) {
        m_armed = true;
    } else {
        m_pressed = false;
        m_armed = false;
    }
    m_hovered = true;
    repaint();
}

void BWActionBarButton::leaveEvent(QEvent *)
{
    m_armed = false;
    m_hovered = false;
    repaint();
}

void BWActionBarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    const int w = width();
    const int h = height();

    if (m_type == 0 || m_type == 1)
        paintDarkBar(&p);
    else if (isFieldButton())
        p.fillRect(rect(), m_hovered ? QColor(QStringLiteral("#f0f0f0")) : QColor(Qt::white));

    if (!m_pixmap.isNull()) {
        // Disabled and held down look alike: both dim the icon.
        p.setOpacity(!isEnabled() || m_armed ? 0.6 : 1.0);
        // A positive offset lifts the icon off centre: in a 58 pixel high type 1 button a 32 pixel
        // icon starts at 29 - 16 - 4 = 9, which leaves room for the caption.
        int offset = 4;
        if (m_type == 2)
            offset = -1;
        else if (m_type == 3)
            offset = 0;
        p.drawPixmap(w / 2 - m_pixmap.width() / 2, h / 2 - m_pixmap.height() / 2 - offset, m_pixmap);
        if (m_type == 3) {
            p.setPen(m_hovered ? Qt::darkGray : Qt::lightGray);
            p.drawLine(0, 0, 0, h);
            p.drawLine(w, 0, w, h);
        }
        // Back to full opacity, or the caption would be dimmed with the icon.
        p.setOpacity(1.0);
    }

    if (!m_text.isEmpty())
        paintCaption(&p);
}

void BWActionBarButton::paintDarkBar(QPainter *p)
{
    p->fillRect(rect(), BWDateSegmentFiller::backgroundGradient(rect(), QColor(109, 119, 132), QColor(49, 54, 58)));
    // A shadow falls on the top eight rows.
    QLinearGradient shadow(0, 0, 0, 8);
    shadow.setColorAt(0, QColor(0, 0, 0, 255));
    shadow.setColorAt(0.3, QColor(0, 0, 0, 128));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p->fillRect(QRect(0, 0, width(), 8), shadow);
}

void BWActionBarButton::paintCaption(QPainter *p)
{
    p->setFont(FontWeight::arial(7, 25));
    // In a 58 pixel high button bottom is 57, so the light text gets rows 39 to 50 and its shadow
    // rows 40 to 51.
    const int bottom = height() - 1;
    const int w = width();
    const int align = Qt::AlignHCenter | Qt::AlignTop;
    // Black one row lower makes the shadow under the light caption.
    p->setPen(Qt::black);
    p->drawText(QRect(QPoint(0, bottom - 17), QPoint(w - 1, bottom - 6)), align, m_text);
    p->setPen(isEnabled() ? Qt::white : Qt::gray);
    p->drawText(QRect(QPoint(0, bottom - 18), QPoint(w - 1, bottom - 7)), align, m_text);
}
