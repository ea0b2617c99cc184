#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QPainter;

// The painted bar above the item list: a caption, scope labels (one always
// selected), a separator and filter labels (at most one selected). Filters
// that do not fit hide behind a double chevron that lists them in a menu.
class BWScopeBar : public QWidget
{
    Q_OBJECT
public:
    enum LabelLook { CaptionLook = 0, PlainLook = 1, SelectedLook = 2, HoverLook = 3, PressedLook = 4 };

    explicit BWScopeBar(QWidget *parent = nullptr);
    ~BWScopeBar() override;

    void setCaption(const QString &caption);
    void addScope(const QString &label, const QString &key);
    void clearScopes();
    void addFilter(const QString &label, const QString &key);
    // Many filters with one layout pass: a list may name thousands of
    // projects. Labels without a key are left out.
    void addFilters(const QStringList &labels, const QStringList &keys);
    // Keeps the selected filter index; the owner sets a new one.
    void clearFilters();

    int selectedScopeSegment() const;
    int selectedFilterSegment() const;
    // The empty text while no listed filter is selected.
    QString selectedFilterKey() const;
    int indexOfFilterKey(const QString &key) const;

    // Runs the menu of the hidden filters at a point of the bar.
    void showContextMenu(const QPoint &pos);

    QSize minimumSizeHint() const override;

    // Layout results, for the owner and for checks.
    QRect captionRect() const { return m_captionRect; }
    QList<QRect> scopeRects() const { return m_scopeRects; }
    QList<QRect> filterRects() const { return m_filterRects; }
    qreal separatorX() const { return m_separatorX; }
    int lastVisibleFilter() const { return m_lastVisibleFilter; }
    QRect overflowButtonRect() const;

public Q_SLOTS:
    void setSelectedFilterSegment(int index);
    void filterSelectedFromContextMenu(QAction *action);

Q_SIGNALS:
    void selectionChanged();
    void filterChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QFont labelFont();
    void layoutLabels();
    void layoutIfNeeded();
    bool updateMouseState(const QPoint &pos, Qt::MouseButton button);
    LabelLook lookFor(int index, int selected, int hovered, int pressed) const;
    void drawLabel(QPainter *painter, const QRect &rect, const QString &text, LabelLook look) const;
    void drawOverflowChevrons(QPainter *painter) const;

    QString m_caption;
    QRect m_captionRect;
    qreal m_separatorX = -1;
    QStringList m_scopeLabels;
    QStringList m_scopeKeys;
    QList<QRect> m_scopeRects;
    int m_selectedScope = 0;
    int m_hoveredScope = -1;
    int m_pressedScope = -1;
    QStringList m_filterLabels;
    QStringList m_filterKeys;
    QList<QRect> m_filterRects;
    int m_selectedFilter = -1;
    int m_hoveredFilter = -1;
    int m_pressedFilter = -1;
    int m_lastVisibleFilter = -1;
    bool m_overflowPressed = false;
    QPointer<QMenu> m_overflowMenu;
};
