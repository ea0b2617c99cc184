#include "DialogDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace {

void poll(std::function<QWidget *()> find, std::function<void(QWidget *)> answer,
          std::shared_ptr<bool> done, std::shared_ptr<QElapsedTimer> clock, int timeoutMs)
{
    QTimer::singleShot(0, [=] {
        if (QWidget *w = find()) {
            answer(w);
            *done = true;
            return;
        }
        if (clock->elapsed() > timeoutMs)
            return;
        QTimer::singleShot(10, [=] { poll(find, answer, done, clock, timeoutMs); });
    });
}

std::shared_ptr<bool> start(std::function<QWidget *()> find, std::function<void(QWidget *)> answer,
                            int timeoutMs)
{
    auto done = std::make_shared<bool>(false);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll(find, answer, done, clock, timeoutMs);
    return done;
}

} // namespace

std::shared_ptr<bool> DialogDriver::answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs)
{
    return start([] { return QApplication::activeModalWidget(); }, answer, timeoutMs);
}

std::shared_ptr<bool> DialogDriver::answerNextModalWhere(std::function<bool(QWidget *)> matches,
                                                        std::function<void(QWidget *)> answer, int timeoutMs)
{
    return start(
        [matches] {
            QWidget *w = QApplication::activeModalWidget();
            return w && matches(w) ? w : nullptr;
        },
        answer, timeoutMs);
}

std::shared_ptr<bool> DialogDriver::answerNextPopup(std::function<void(QWidget *)> answer, int timeoutMs)
{
    return start([] { return QApplication::activePopupWidget(); }, answer, timeoutMs);
}
