#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;

// Where a key's character needs Shift ("+" on most keyboards), the press of
// Ctrl+Shift and that key also reaches the shortcut map as Ctrl and the
// character alone: "Ctrl++" runs although "Ctrl+Shift++" was pressed. For
// a command whose key has such a Shift variant on another command, a press
// made with Shift held goes to that other command.
class ShiftedKeyShortcuts : public QObject
{
    Q_OBJECT
public:
    explicit ShiftedKeyShortcuts(QObject *parent = nullptr);

    // Watches each command whose key without Shift has its Shift variant on
    // another command of the list.
    void watch(const QList<QAction *> &commands);
    // The command a press with Shift held goes to instead of the watched one.
    QAction *shiftedOf(QAction *command) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QAction *, QPointer<QAction>> m_shifted;
};
