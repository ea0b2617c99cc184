/*
 * Pairs commands whose one-key shortcuts differ only by Shift and filters the shortcut events of
 * the plain one. watch fills the table and installs the filter; eventFilter looks the command up
 * there, triggers its partner and swallows the event. Pairs come from the shortcuts as they are
 * when watch runs, so these have to be set before.
 */
#include "ShiftedKeyShortcuts.h"

#include "Logging.h"

#include <QAction>
#include <QGuiApplication>
#include <QShortcutEvent>

namespace {

// The one-key sequence with Shift added; empty when it has Shift already or
// is not a single key.
QKeySequence withShift(const QKeySequence &sequence)
{
    if (sequence.count() != 1)
        return {};
    const QKeyCombination key = sequence[0];
    if (key.keyboardModifiers() & Qt::ShiftModifier)
        return {};
    return QKeySequence(QKeyCombination(key.keyboardModifiers() | Qt::ShiftModifier, key.key()));
}

} // namespace

ShiftedKeyShortcuts::ShiftedKeyShortcuts(QObject *parent)
    : QObject(parent)
{
}

void ShiftedKeyShortcuts::watch(const QList<QAction *> &commands)
{
    for (QAction *plain : commands) {
        for (const QKeySequence &key : plain->shortcuts()) {
            const QKeySequence shifted = withShift(key);
            if (shifted.isEmpty())
                continue;
            for (QAction *other : commands) {
                if (other != plain && other->shortcuts().contains(shifted)) {
                    // Each command has one partner, and a later match replaces an earlier one.
                    // Installing the same filter twice does not make it run twice.
                    m_shifted.insert(plain, other);
                    plain->installEventFilter(this);
                }
            }
        }
    }
}

QAction *ShiftedKeyShortcuts::shiftedOf(QAction *command) const
{
    // Null for a command without a partner, and also once the partner has been deleted.
    return m_shifted.value(command);
}

bool ShiftedKeyShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Shortcut)
        return false;
    auto *plain = qobject_cast<QAction *>(watched);
    QAction *shifted = shiftedOf(plain);
    const auto *shortcut = static_cast<QShortcutEvent *>(event);
    // The modifiers of the key press being matched.
    if (!shifted || !(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
        || withShift(shortcut->key()).isEmpty())
        return false;
    qCDebug(lcMainWindow) << "Shift held:" << shortcut->key() << "goes to" << shifted->text();
    // A disabled partner still uses up the press, so the plain command does not run in its place.
    if (shifted->isEnabled())
        shifted->trigger();
    return true;
}
