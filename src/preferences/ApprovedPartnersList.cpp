/*
 * Lists the devices that sync with this computer, each with its last sync time, and lets the user
 * forget one. The rows are rebuilt from the master database at construction, when approvals
 * change, when the widget is shown and after a forget. The widget deletes no records itself: it
 * emits a request and reads the partners again to learn whether it worked. Whoever handles that
 * signal must therefore finish before the emit returns.
 */
#include "ApprovedPartnersList.h"

#include "BWDBHelper.h"
#include "BWMessageBox.h"
#include "FontWeight.h"
#include "Logging.h"
#include "SyncPartnerApprovals.h"
#include "SyncServer.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>

ApprovedPartnersList::ApprovedPartnersList(QWidget *parent)
    : QWidget(parent)
{
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("approvedPartners"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({ tr("Device"), tr("Last sync") });
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // A short list: a few rows show, more scroll.
    m_list->setMaximumHeight(m_list->fontMetrics().height() * 6);

    m_emptyLabel = new QLabel(tr("No phone or tablet is allowed to sync with this computer."));
    m_emptyLabel->setFont(FontWeight::arial(8, 50));
    m_emptyLabel->setStyleSheet(QStringLiteral("color: rgb(100,100,100)"));

    m_forgetButton = new QPushButton(tr("Forget..."));
    // Nothing is selected at first; the selection handler and each refresh keep the button in step
    // with the selected row.
    m_forgetButton->setEnabled(false);
    connect(m_forgetButton, &QPushButton::clicked, this, &ApprovedPartnersList::forgetPressed);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_forgetButton->setEnabled(!selectedId().isEmpty()); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_emptyLabel);
    // The stretch holds the button at the right edge even while the label is hidden.
    buttons->addStretch(1);
    buttons->addWidget(m_forgetButton);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_list);
    column->addLayout(buttons);

    connect(SyncPartnerApprovals::notifier(), &SyncPartnerApprovals::approvalsChanged, this,
            &ApprovedPartnersList::refresh);
    refresh();
}

void ApprovedPartnersList::refresh()
{
    // Remembered by id, because clearing the list destroys the row objects.
    const QString selected = selectedId();
    m_list->clear();
    for (const SyncServer::ServedPartner &partner : SyncServer::servedPartners(BWDBHelper::masterDatabase())) {
        auto *row = new QTreeWidgetItem(m_list);
        // Item texts are never read as markup; a tooltip may be, so it
        // carries the id as text converted for it.
        row->setText(0, partner.id);
        row->setToolTip(0, Qt::convertFromPlainText(partner.id));
        // The id is also kept as data, which is where selectedId reads it from, independent of the
        // displayed text.
        row->setData(0, Qt::UserRole, partner.id);
        row->setText(1, partner.lastSync.isValid()
                            ? QLocale().toString(partner.lastSync.toLocalTime(), QLocale::ShortFormat)
                            : tr("Never"));
        // If the remembered device is gone, no row matches and the button ends up disabled below.
        if (partner.id == selected)
            m_list->setCurrentItem(row);
    }
    m_emptyLabel->setVisible(m_list->topLevelItemCount() == 0);
    m_forgetButton->setEnabled(!selectedId().isEmpty());
}

void ApprovedPartnersList::showEvent(QShowEvent *event)
{
    // An exchange may have run since the list was read.
    refresh();
    QWidget::showEvent(event);
}

QString ApprovedPartnersList::selectedId() const
{
    const QTreeWidgetItem *row = m_list->currentItem();
    // A row can stay current after it has been deselected, so both conditions are needed. An empty
    // string means no selection.
    return row && row->isSelected() ? row->data(0, Qt::UserRole).toString() : QString();
}

void ApprovedPartnersList::forgetPressed()
{
    qCDebug(lcPreferences) << "void ApprovedPartnersList::forgetPressed()";
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    // The guarded pointer becomes null if the box is destroyed while its event loop runs, and
    // deleting null does nothing.
    QPointer<BWMessageBox> box = new BWMessageBox(this);
    box->setText(tr("Forget this device?"));
    box->setInformativeText(tr("\"%1\" will no longer sync with this computer; a sync under way ends now. If it "
                               "connects again, you are asked whether to allow it, and its next sync sends it "
                               "everything again.")
                                .arg(id));
    // The id is part of the text, so the labels must show any tags in it literally instead of
    // rendering them.
    for (QLabel *label : box->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    box->setAcceptButtonText(tr("Forget"));
    box->setRejectButtonText(tr("Cancel"));
    // The answer is copied out because the box is deleted before it is examined.
    const int answer = box->exec();
    delete box.data();
    if (answer != 1)
        return;
    emit forgetRequested(id);
    // The receiver resets at once; an id still listed was not forgotten.
    refresh();
    // Reads the database afresh rather than trusting the request. If the id is no longer found,
    // the loop ends without a message and the shorter list is the only confirmation.
    for (const SyncServer::ServedPartner &partner : SyncServer::servedPartners(BWDBHelper::masterDatabase())) {
        if (partner.id != id)
            continue;
        BWMessageBox failed(this);
        failed.setText(tr("The device could not be forgotten"));
        failed.setInformativeText(
            tr("The database refused to delete its sync records, so it can still sync with this computer."));
        for (QLabel *label : failed.findChildren<QLabel *>())
            label->setTextFormat(Qt::PlainText);
        failed.setAcceptButtonText(tr("Close"));
        failed.exec();
        return;
    }
}
