#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class BWDropFrame;
class BWRotatedLabel;
class QBoxLayout;
class QDropEvent;
class QHBoxLayout;
class QVBoxLayout;

// The quick drop window: a thin tab at the left or right screen edge
// ("dropFramePosition" 0 or 1; 2 hides it) that widens while the mouse or
// a drag is over it and shows three drop targets: the Inbox, review today
// and review tomorrow. A drop is handed on as newItemDropped with the
// target's uid; the receiver (the main window) does the work and decides
// the drop's final action. Clicking the tab brings up the main window.
class BWDropTargetWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BWDropTargetWindow(QWidget *parent = nullptr);
    ~BWDropTargetWindow() override;

    // The window the tab brings up.
    void setMainWindow(QWidget *window);

    // Expanded: shows the targets at once. Collapsed: folds them away
    // kCollapseMs later, unless the window expands again before that.
    void composeAndSetLayout(bool expanded);
    // Proposes the action for a drag and accepts or refuses it.
    void checkEvent(QDropEvent *event);

    int position() const { return m_position; }
    QRect collapsedRect() const { return m_collapsedRect; }
    QRect expandedRect() const { return m_expandedRect; }
    BWRotatedLabel *label() const { return m_label; }
    QList<BWDropFrame *> dropFrames() const { return m_frames; }
    bool isCollapsePending() const { return m_collapseTimer.isActive(); }
    // The target uid of a drop at this height in the window.
    QString targetAt(int y) const;

    static constexpr int kCollapseMs = 50;
    struct Strip
    {
        QRect collapsed;
        QRect expanded;
    };
    // The tab and the widened window at the left (0) or right (1) edge of a
    // screen; 40 pixels below its top.
    static Strip stripGeometry(int position, const QRect &screen);

public Q_SLOTS:
    // Reads "dropFramePosition" and rebuilds the tab, the targets and the
    // geometry; ends collapsed, or hidden for position 2.
    void reloadSettings();
    void slideOut();

Q_SIGNALS:
    void newItemDropped(QDropEvent *event, const QString &target);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void removeTargets();

    QPointer<QWidget> m_mainWindow;
    int m_position = 0;
    QRect m_expandedRect;
    QSize m_expandedSize;
    QRect m_collapsedRect;
    QSize m_collapsedSize;
    QHBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_labelColumn = nullptr;
    QVBoxLayout *m_targetColumn = nullptr;
    QHBoxLayout *m_targetRow = nullptr;
    BWRotatedLabel *m_label = nullptr;
    QList<BWDropFrame *> m_frames;
    QTimer m_collapseTimer;
};
