/*
 * Drives a project panel from a test: shows it, finds and selects nodes by uid, sends it drops and
 * answers the dialogs it opens. Every node lookup goes through row(), which asks the panel's model
 * for the index. The two dialog helpers hand a callback to DialogDriver, so they have to be called
 * before the action that opens the dialog.
 */
#include "ProjectPanelFixture.h"

#include "BWMessageBox.h"
#include "DialogDriver.h"
#include "ProjectModel.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"

#include <QApplication>
#include <QDropEvent>
#include <QPushButton>
#include <QTest>

namespace ProjectPanelFixture {

bool show(TLProjectDockWidget *panel)
{
    panel->resize(300, 900);
    panel->show();
    return QTest::qWaitForWindowExposed(panel);
}

QModelIndex row(const TLProjectDockWidget &panel, const QString &uid)
{
    // A panel without a model gives an invalid index, as it has no node to find.
    return panel.projectModel() ? panel.projectModel()->indexForUID(uid) : QModelIndex();
}

void select(TLProjectDockWidget &panel, const QString &uid)
{
    panel.projectTree()->setCurrentIndex(row(panel, uid));
}

QPoint centreOf(const TLProjectDockWidget &panel, const QString &uid)
{
    return panel.projectTree()->visualRect(row(panel, uid)).center();
}

QString currentUid(const TLProjectDockWidget &panel)
{
    return panel.currentIndexDBID();
}

QStringList childUids(const TLProjectDockWidget &panel, const QString &uid)
{
    const QModelIndex parent = row(panel, uid);
    const QAbstractItemModel *model = panel.projectModel();
    QStringList out;
    for (int r = 0; r < model->rowCount(parent); ++r)
        out << model->index(r, ProjectColumn::Uid, parent).data().toString();
    return out;
}

DropResult drop(TLProjectDockWidget &panel, const QMimeData *data, const QPoint &at, Qt::DropAction offered)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // Item views take their drag and drop events through the viewport, so both events are sent
    // there and the point is in its coordinates.
    QWidget *viewport = panel.projectTree()->viewport();
    // The enter makes the tree the drop's receiver (the tree takes every
    // enter); no move follows, so the drop reaches the panel whatever the
    // tree's own check would say.
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent event(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    event.setDropAction(offered);
    // The acceptance is cleared before sending, so the result is true only if a receiver accepted
    // the drop itself.
    event.setAccepted(false);
    QApplication::sendEvent(viewport, &event);
    return { event.isAccepted(), event.dropAction() };
}

std::shared_ptr<bool> answerPrompt(bool accept, QString *seen)
{
    return DialogDriver::answerNextModal([=](QWidget *w) {
        auto *box = qobject_cast<BWMessageBox *>(w);
        // Any other dialog is closed unanswered and leaves seen as it was. The callback keeps the
        // bare pointer, so seen has to live until the dialog has come.
        if (!box) {
            w->close();
            return;
        }
        *seen = QStringList { box->text(), box->informativeText(), box->acceptButton()->text(),
                              box->rejectButton()->text() }
                    .join(QLatin1Char('|'));
        QTest::mouseClick(accept ? box->acceptButton() : box->rejectButton(), Qt::LeftButton);
    });
}

std::shared_ptr<bool> watchForPrompts(bool *prompted)
{
    // The callback and the caller share this flag. Once the caller clears it, a late dialog no
    // longer writes through prompted, which may point to a variable that is gone.
    auto watching = std::make_shared<bool>(true);
    DialogDriver::answerNextModal(
        [=](QWidget *w) {
            // A later case's dialog is left to its own answer.
            if (!*watching)
                return;
            *prompted = true;
            w->close();
        },
        300);
    return watching;
}

}
