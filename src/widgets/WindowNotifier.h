#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A hidden native window that hears when desktop composition is switched on
// or off and brings the windows given glass up to date.
class WindowNotifier : public QWidget
{
public:
    static WindowNotifier *instance();
    ~WindowNotifier() override;

    // A widget added twice is updated twice.
    void addWidget(QWidget *widget);
    QList<QPointer<QWidget>> widgets() const { return m_widgets; }

    // Every registered widget that still exists gets its system background
    // switched to the new composition state and is repainted.
    void compositionChanged();

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    WindowNotifier();

    QList<QPointer<QWidget>> m_widgets;
};
