#include "MessageBoxWatch.h"

#include "BWMessageBox.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

MessageBoxWatch::MessageBoxWatch(const QList<Answer> &answers)
    : m_answers(answers)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &MessageBoxWatch::poll);
    m_timer->start();
}

MessageBoxWatch::~MessageBoxWatch() = default;

QString MessageBoxWatch::shownText(const QString &labelText)
{
    if (!Qt::mightBeRichText(labelText))
        return labelText;
    QTextDocument document;
    document.setHtml(labelText);
    return document.toPlainText();
}

bool MessageBoxWatch::waitForBoxes(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    const int deadline = TestEnvironment::scaledMs(timeoutMs);
    while (m_seen.size() < count && clock.elapsed() < deadline)
        QTest::qWait(10);
    return m_seen.size() >= count;
}

void MessageBoxWatch::poll()
{
    if (m_seen.size() >= m_answers.size()) {
        m_timer->stop();
        return;
    }
    auto *box = qobject_cast<BWMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || m_answered.contains(box))
        return;
    m_answered.append(box);

    Seen seen;
    seen.parent = box->parentWidget();
    seen.windowTitle = box->windowTitle();
    seen.text = box->text();
    seen.informativeText = box->informativeText();
    seen.shownInformativeText = shownText(seen.informativeText);
    for (QPushButton *b : { box->rejectButton(), box->infoButton(), box->acceptButton() }) {
        if (b->isVisible())
            seen.buttons << b->text();
    }
    const Answer answer = m_answers.at(m_seen.size());
    m_seen.append(seen);
    if (m_onShown)
        m_onShown(box);

    switch (answer) {
    case Accept:
        box->acceptButton()->click();
        break;
    case Info:
        box->infoButton()->click();
        break;
    case Reject:
        box->rejectButton()->isVisible() ? box->rejectButton()->click() : box->reject();
        break;
    case Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    }
}
