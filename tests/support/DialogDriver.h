#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the next modal dialog (or popup menu) once it is up: exec() never
// returns to the test otherwise.
namespace DialogDriver {
// Calls `answer` with the active modal widget as soon as one is shown.
// Returns a flag that is set once the answer ran.
std::shared_ptr<bool> answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs = 5000);
// Answers the first modal widget that `matches` accepts: a window-modal
// dialog that stays open below the one to answer counts as modal too.
std::shared_ptr<bool> answerNextModalWhere(std::function<bool(QWidget *)> matches,
                                           std::function<void(QWidget *)> answer, int timeoutMs = 5000);
std::shared_ptr<bool> answerNextPopup(std::function<void(QWidget *)> answer, int timeoutMs = 5000);
}
