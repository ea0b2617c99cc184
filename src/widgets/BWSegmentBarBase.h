#pragma once

#include "SegmentStyleOption.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QMenu;
class QPainter;

// The common ground of the painted segment bars: segment records, lazy
// layout, selection rules and mouse and keyboard handling. Subclasses
// measure and paint segments and answer a selection request with their own
// setSegmentSelected.
class BWSegmentBarBase : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(SelectionBehavior selectionBehavior READ selectionBehavior WRITE setSelectionBehavior)
    Q_PROPERTY(int selectedSegment READ selectedSegment NOTIFY segmentSelected)
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
public:
    enum SelectionBehavior { SelectOne = 0, SelectAll = 1, SelectNone = 2 };
    Q_ENUM(SelectionBehavior)

    ~BWSegmentBarBase() override;

    int count() const;
    void setCount(int count);

    QSize iconSize() const;
    void setIconSize(const QSize &size);

    SelectionBehavior selectionBehavior() const;
    void setSelectionBehavior(SelectionBehavior behavior);

    int selectedSegment() const;

    QString segmentText(int index) const;
    void setSegmentText(int index, const QString &text);
    QIcon segmentIcon(int index) const;
    void setSegmentIcon(int index, const QIcon &icon);
    // The bar owns the menu from now on.
    QMenu *segmentMenu(int index) const;
    void setSegmentMenu(int index, QMenu *menu);
    QString segmentToolTip(int index) const;
    void setSegmentToolTip(int index, const QString &text);
    QString segmentWhatsThis(int index) const;
    void setSegmentWhatsThis(int index, const QString &text);
    bool isSegmentEnabled(int index) const;
    void setSegmentEnabled(int index, bool enabled);
    bool isSegmentSelected(int index) const;

    QRect segmentRect(int index) const;
    int segmentAt(const QPoint &pos) const;

    QSize sizeHint() const override;
    virtual QSize segmentSize(int index) const = 0;

Q_SIGNALS:
    void segmentSelected(int selected);

protected:
    struct Segment
    {
        QString title;
        QString text;
        QString toolTip;
        QString whatsThis;
        QIcon icon;
        QPointer<QMenu> menu;
        bool selected = false;
        bool enabled = true;
        QRect rect;
    };

    explicit BWSegmentBarBase(QWidget *parent);

    // A selection asked for by a click, by Space or by switching to SelectOne.
    virtual void requestSelection(int index, bool selected) = 0;
    // A press landed on an enabled segment, before it shows pressed.
    virtual void segmentPressed(int index);

    // Stores a changed flag, keeps SelectOne to one segment and repaints;
    // false when the index is invalid or the flag already has that value.
    bool applySelection(int index, bool selected, bool notify);

    bool isValidIndex(int index) const;
    const Segment &segment(int index) const;
    Segment &segment(int index);
    int pressedSegment() const;
    // Marks the layout dirty, updates the geometry and repaints.
    void relayout();
    void ensureLayout() const;
    void initSegmentStyleOption(SegmentStyleOption *option, int index) const;
    void drawFocusFrame(QPainter *painter, const SegmentStyleOption &option) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void click(int index);

    struct Private;
    std::unique_ptr<Private> d;
};
