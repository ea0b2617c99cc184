#pragma once

#include <QWidget>

class QLabel;

// A short on-screen notice: one line of large white text on a dark rounded
// panel, above every window, gone 1400 ms after it was shown. A panel
// deletes itself when it closes, so each notice is a new panel.
class TLDesktopInfoViewer : public QWidget
{
    Q_OBJECT
public:
    explicit TLDesktopInfoViewer(QWidget *parent = nullptr, const QString &message = QString());
    ~TLDesktopInfoViewer() override;

    // Shows the panel with the message (an empty one keeps the text it has)
    // and closes it 1400 ms later.
    void showToFade(const QString &message);
    QString text() const;

    static constexpr int kShowMs = 1400;
    static constexpr int kPanelWidth = 680;
    static constexpr int kPanelHeight = 100;
    // Where the panel stands on a screen of this geometry: left of its
    // centre, halfway down.
    static QRect placement(const QRect &screen);

    // What confirms a drop of links on the quick drop window for its target
    // uid ("GLOBAL INBOX", "INTERNAL REVIEW TODAY", "INTERNAL REVIEW TOMORROW").
    static QString urlAddedText(const QString &target);
    // Makes and shows that notice as a panel of its own.
    static TLDesktopInfoViewer *showUrlAdded(const QString &target);

public Q_SLOTS:
    void fadeOut();

private:
    QLabel *m_label = nullptr;
};
