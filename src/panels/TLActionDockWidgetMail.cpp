#include "TLActionDockWidget.h"

#include "ActionModel.h"
#include "BWDateSegmentControl.h"
#include "BWHelper.h"
#include "BWMessageBox.h"
#include "BWSendMessage.h"
#include "DatabaseFiles.h"
#include "FileDialogs.h"
#include "ItemColumn.h"
#include "Logging.h"
#include "MakerSite.h"
#include "ProjectColumn.h"
#include "TLActionTreeWidget.h"
#include "UnopenedUrlNotice.h"

#include <QSaveFile>
#include <QStandardPaths>

#include <functional>

// Mailing the current item or list and exporting the list as an HTML table.

namespace {

QString text(const QModelIndex &row, int column)
{
    return row.siblingAtColumn(column).data().toString();
}

// A column used as a number; 0 when it holds none.
int number(const QModelIndex &row, int column)
{
    return text(row, column).toInt();
}

// Every value is escaped: titles and notes are the user's own text.
QString cell(const QString &value)
{
    return QStringLiteral("<td>") + value.toHtmlEscaped() + QStringLiteral("</td>");
}

QString dateCell(const QModelIndex &row, int column)
{
    return cell(BWHelper::storedToLocalString(text(row, column)));
}

QString kindName(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("Information");
    case 2:
        return QStringLiteral("Decision");
    default:
        return QStringLiteral("Action");
    }
}

QString priorityName(int priority)
{
    switch (priority) {
    case 1:
        return QStringLiteral("Normal");
    case 2:
        return QStringLiteral("Medium");
    case 3:
        return QStringLiteral("High");
    default:
        return QStringLiteral("Low");
    }
}

// The deepest indentation the mailed list shows.
constexpr int kDeepestIndent = 100;

// Calls visit with the row and then every row below it, in tree order,
// with the depth below the row; iterative, so any depth fits on the stack.
void forEachRowBelow(const QModelIndex &index, const std::function<void(const QModelIndex &, int)> &visit)
{
    const QAbstractItemModel *model = index.model();
    if (!model)
        return;
    struct Frame
    {
        QModelIndex row;
        int next;
    };
    visit(index, 0);
    QList<Frame> stack { { index.siblingAtColumn(0), 0 } };
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        if (frame.next >= model->rowCount(frame.row)) {
            stack.removeLast();
            continue;
        }
        const QModelIndex child = model->index(frame.next++, 0, frame.row);
        visit(child, int(stack.size()));
        stack.append({ child, 0 });
    }
}

void sendMail(QWidget *panel, const QString &subject, const QString &body)
{
    BWSendMessage message;
    message.setSubject(subject);
    message.setBody(body);
    if (!message.send())
        UnopenedUrlNotice::tell(panel, message.mailtoUrl());
}

} // namespace

QString TLActionDockWidget::currentListMailSubject() const
{
    if (_currentListUID == ProjectTreeUid::ReviewNextSteps)
        return QStringLiteral("Your Tessaly Tasks for ") + _dateSegmentControl->segmentTitle(selectedDateSegment());
    if (_currentListUID == ProjectTreeUid::ReviewFlagged)
        return QStringLiteral("Your flagged Tessaly Tasks");
    if (_currentListUID == ProjectTreeUid::ReviewEverything)
        return QStringLiteral("All your tasks from Tessaly");
    if (_currentListUID == ProjectTreeUid::ProjectDashboard)
        return QStringLiteral("Your Project Dashboard from Tessaly");
    if (_currentListUID == ProjectTreeUid::Inbox)
        return QStringLiteral("Your tasks from the Tessaly Inbox");
    QString name;
    if (_actionModel) {
        name = _isContextList == 1 ? _actionModel->getContextSubjectForUID(_currentListUID)
                                   : _actionModel->getListNameForUID(_currentListUID);
    }
    return QStringLiteral("Your Tessaly tasks for ") + name;
}

QString TLActionDockWidget::emailTextForIndex(const QModelIndex &index, int depth) const
{
    QString lines;
    forEachRowBelow(index, [&](const QModelIndex &row, int level) {
        // Past some depth the dashes stop growing: a very deep list would
        // otherwise give a text quadratic in its length.
        const int dashes = qMin(depth + level, kDeepestIndent);
        lines += QString(dashes, QLatin1Char('-')) + QStringLiteral("- ") + text(row, ItemColumn::Name)
            + QLatin1Char('\n');
    });
    return lines;
}

QString TLActionDockWidget::htmlRowsForIndex(const QModelIndex &index) const
{
    QString rows;
    forEachRowBelow(index, [&](const QModelIndex &row, int) {
        rows += QStringLiteral("<tr>\n");
        rows += cell(kindName(number(row, ItemColumn::TaskType)));
        rows += cell(priorityName(number(row, ItemColumn::Priority)));
        rows += cell(text(row, ItemColumn::Name));
        rows += dateCell(row, ItemColumn::ReviewDt);
        rows += dateCell(row, ItemColumn::StartDt);
        rows += dateCell(row, ItemColumn::EndDt);
        rows += cell(text(row, ItemColumn::Duration));
        const int progress = number(row, ItemColumn::ProgressPercent);
        rows += progress > 0 ? cell(QString::number(progress) + QLatin1Char('%'))
                             : QStringLiteral("<td>&nbsp;</td>");
        rows += dateCell(row, ItemColumn::CompletedDt);
        rows += QStringLiteral("</tr>\n");
    });
    return rows;
}

void TLActionDockWidget::sendCurrentListByEmail()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::sendCurrentListByEmail()";
    QString body;
    if (const QAbstractItemModel *model = _actionTree->model()) {
        for (int row = 0; row < model->rowCount(); ++row)
            body += emailTextForIndex(model->index(row, 0), 0);
    }
    body += QStringLiteral("\n\n\nTask List generated by Tessaly\nGet it from ") + MakerSite::productPage();
    sendMail(this, currentListMailSubject(), body);
}

void TLActionDockWidget::sendCurrentItemByEmail()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::sendCurrentItemByEmail()";
    const QModelIndex current = _actionTree->currentIndex();
    if (!current.isValid())
        return;
    // The row may hold only the beginning of a long note: the mail takes
    // the stored one.
    const auto *items = qobject_cast<const ActionModel *>(current.model());
    const QString note = items ? items->wholeNote(current) : text(current, ItemColumn::Comment);
    sendMail(this, text(current, ItemColumn::Name),
             note + QStringLiteral("\n\n\nTask generated by Tessaly\nGet it from ") + MakerSite::productPage());
}

void TLActionDockWidget::tellExportFailed(const QString &reason)
{
    BWMessageBox box(this);
    box.setText(tr("The task list could not be exported"));
    box.setInformativeText(Qt::convertFromPlainText(reason, Qt::WhiteSpaceNormal));
    box.setAcceptButtonText(tr("Close"));
    box.exec();
}

void TLActionDockWidget::exportCurrentList()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::exportCurrentList()";
    const QString proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/Tessaly Task List.html");
    // The dialog adds the suffix itself, so its question before replacing
    // a file is about the file that will really be written.
    const QString fileName = FileDialogs::saveFileName(this, tr("Export Task List to File"), proposed,
                                                       tr("HTML (*.html *.htm)"), QStringLiteral("html"));
    if (fileName.isEmpty())
        return;
    // Written over, a file of the database would lose its contents and
    // SQLite its locks.
    if (DatabaseFiles::isInUse(fileName)) {
        tellExportFailed(tr("\"%1\" is a file of the database Tessaly is using and was not replaced.").arg(fileName));
        return;
    }

    QString document = QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\">\n"
                                      "<tr style=\"background:#e0e4ef; font-weight:bold;\">"
                                      "<td>AID</td><td>Priority</td><td>Title</td><td>Next Review</td>"
                                      "<td>Start Date</td><td>Due Date</td><td>Duration</td><td>Progress</td>"
                                      "<td>Completed</td></tr>");
    if (const QAbstractItemModel *model = _actionTree->model()) {
        for (int row = 0; row < model->rowCount(); ++row)
            document += htmlRowsForIndex(model->index(row, 0));
    }
    document += QStringLiteral("</table>\n<br />\nTask List generated by Tessaly\n<br />\nGet it from <a href=\"")
        + MakerSite::productPage().toHtmlEscaped() + QStringLiteral("\">") + MakerSite::productPage().toHtmlEscaped() + QStringLiteral("</a>\n");

    // The fragment names no character set: the byte-order mark tells the
    // browser it is UTF-8.
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + document.toUtf8();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcPanels) << "Could not open output file" << fileName << file.errorString();
        tellExportFailed(tr("\"%1\" could not be written: %2").arg(fileName, file.errorString()));
        return;
    }
    // Written either way; without a program for it the user learns where.
    UnopenedUrlNotice::openOrTell(this, QUrl::fromLocalFile(fileName));
}
