#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class BWMessageBox;
class QTimer;

// Answers the application's message boxes as they come up, one answer per
// box in the order given, and records what each showed. Boxes that come
// after the answers are used up are left alone; so are all once the watch
// is gone.
class MessageBoxWatch : public QObject
{
    Q_OBJECT
public:
    enum Answer { Accept, Info, Reject, Escape };

    struct Seen
    {
        QPointer<QWidget> parent;
        QString windowTitle;
        QString text;
        QString informativeText;
        // The informative text as the box shows it: rich text rendered,
        // plain text as it stands.
        QString shownInformativeText;
        // Captions of the visible buttons, left to right.
        QStringList buttons;
    };

    explicit MessageBoxWatch(const QList<Answer> &answers = { Reject });

    // A label's text as a label in the automatic text format shows it.
    static QString shownText(const QString &labelText);
    ~MessageBoxWatch() override;

    // Runs when a box is found, before it is answered.
    void setOnShown(std::function<void(BWMessageBox *)> onShown) { m_onShown = std::move(onShown); }

    QList<Seen> seen() const { return m_seen; }
    int count() const { return m_seen.size(); }
    // Waits until `count` boxes have been answered.
    bool waitForBoxes(int count, int timeoutMs = 10000);

private:
    void poll();

    QList<Answer> m_answers;
    QList<Seen> m_seen;
    QList<QPointer<QWidget>> m_answered;
    std::function<void(BWMessageBox *)> m_onShown;
    QTimer *m_timer = nullptr;
};
