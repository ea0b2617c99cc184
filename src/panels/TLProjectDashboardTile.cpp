/*
 * Builds one dashboard tile: a header of buttons, a thin status strip and a tree over an item
 * model that the tile creates and frees itself. The constructor makes the first model before the
 * widgets, because the label's text and the strip's colour are both looked up through it. Each
 * press of the toggle builds a fresh model and hands it to showItemModel, which swaps it into the
 * tree and disposes of the one before. The remaining clicks change nothing here; they leave as
 * signals for the dashboard to act on.
 */
#include "TLProjectDashboardTile.h"

#include "ActionModel.h"
#include "BWDBHelper.h"
#include "FontWeight.h"
#include "ItemColumn.h"
#include "Logging.h"
#include "ShownText.h"
#include "TLActionTreeWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Doubles as state: toggleButtonClicked compares the button's text with this constant to learn
// which list is showing, so a change to the button's text elsewhere would upset the toggle.
const QString nextStepsText = QStringLiteral("Next Steps");
const QString completedText = QStringLiteral("Completed");
const QString hoverColour = QStringLiteral("#3399FF");
constexpr int headerHeight = 25;
// Compared with QString::size(), so it counts UTF-16 units: a name of 255 goes on the button as it
// is, one of 256 goes through ShownText::line and gets an ellipsis after it.
constexpr qsizetype kLabelChars = 255;

const char *const tileStyleSheet =
    "QTreeView {border: 0px; background: white; selection-background-color: rgba(0,0,0,0)} "
    "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings, "
    "QTreeView::branch {border-image: none; image: none;}";

QString smallButtonStyleSheet()
{
    return QStringLiteral("QPushButton {background-color: white; border: 0px;} QPushButton:hover {color:")
        + hoverColour + QStringLiteral(";}");
}

// A status other than 0, 1 or 2, negative ones included, ends in the grey default, so the strip
// has a colour for any value.
QString statusStyleSheet(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("background: green;");
    case 1:
        return QStringLiteral("background: yellow;");
    case 2:
        return QStringLiteral("background: red;");
    default:
        return QStringLiteral("background: rgb(128,132,143);");
    }
}

// The button comes back without a parent. It gets one when the layout it was added to is installed
// on the tile, so a button that never reaches a layout would have to be deleted by its caller.
QPushButton *flatButton(const QString &text, const QFont &font, const QString &styleSheet, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setFont(font);
    button->setFlat(true);
    button->setStyleSheet(styleSheet);
    return button;
}

} // namespace

TLProjectDashboardTile::TLProjectDashboardTile(const QString &uid, QWidget *parent)
    : QWidget(parent), listUid(uid)
{
    qCDebug(lcPanels) << "TLProjectDashboardTile::TLProjectDashboardTile(QString,QWidget*)" << uid;
    setStyleSheet(QLatin1String(tileStyleSheet));
    const QFont titleFont = FontWeight::arial(10, 100);
    const QFont smallFont = FontWeight::arial(7, 100);

    // Completion 1 has to agree with the Next Steps text the toggle starts with; otherwise the
    // first press would load the list already on show.
    itemModel = createItemModel(1);

    closeButton = flatButton(QStringLiteral("X"), smallFont, smallButtonStyleSheet(), "closeButton");
    closeButton->setFixedSize(20, headerHeight);
    connect(closeButton, &QPushButton::clicked, this, &TLProjectDashboardTile::closeButtonClicked);

    // The header is one line: a list name of megabytes shows its beginning
    // (as long as the longest names the server keeps).
    const QString listName = itemModel->getListNameForUID(listUid);
    labelButton = flatButton(listName.size() > kLabelChars ? ShownText::line(listName, kLabelChars) + QChar(0x2026)
                                                           : listName,
                             titleFont,
                             QStringLiteral("QPushButton {padding: 4px; background-color: white; border: 0px; "
                                            "color: rgb(20,20,20);} QPushButton:hover {color:")
                                 + hoverColour + QStringLiteral(";}"),
                             "labelButton");
    labelButton->setFixedHeight(headerHeight);
    connect(labelButton, &QPushButton::clicked, this, &TLProjectDashboardTile::labelButtonClicked);

    toggleButton = flatButton(nextStepsText, smallFont, smallButtonStyleSheet(), "toggleButton");
    toggleButton->setFixedSize(60, headerHeight);
    connect(toggleButton, &QPushButton::clicked, this, &TLProjectDashboardTile::toggleButtonClicked);

    // Balances the header: 20 pixels of close button and 40 of spacer equal the 60 of the toggle
    // on the other side, so the label between them sits in the middle of the tile.
    auto *headerSpacer = new QWidget;
    headerSpacer->setObjectName(QStringLiteral("headerSpacer"));
    headerSpacer->setStyleSheet(QStringLiteral("background-color: white; border: 0px;"));
    headerSpacer->setFixedSize(40, headerHeight);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(closeButton);
    header->addWidget(headerSpacer);
    header->addWidget(labelButton);
    header->addWidget(toggleButton);

    statusStrip = new QWidget;
    statusStrip->setObjectName(QStringLiteral("statusStrip"));
    statusStrip->setFixedHeight(2);
    // The status is read once, while the tile is built. A later change of status shows when the
    // dashboard makes a new tile.
    statusStrip->setStyleSheet(statusStyleSheet(itemModel->getProjectStatusForUID(listUid)));

    itemTree = new TLActionTreeWidget(nullptr);
    itemTree->setObjectName(QStringLiteral("itemTree"));
    itemTree->setCurrentProjectUID(QString(), 0);
    itemTree->setDisplayStyle(TLActionTreeWidget::TLActionTreeDashboardStyle);
    // itemModel already is the model passed in, so showItemModel finds the replaced model equal to
    // the new one and deletes nothing.
    showItemModel(itemModel);
    itemTree->setFixedHeight(210);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(statusStrip);
    column->addWidget(itemTree);
    setLayout(column);
    setFixedHeight(236);

    // Both signals lead to the same slot. Where a single click also activates an item, the request
    // goes out twice, and its receiver has to cope with the repeat.
    connect(itemTree, &QAbstractItemView::clicked, this, &TLProjectDashboardTile::itemSelectionChanged);
    connect(itemTree, &QAbstractItemView::activated, this, &TLProjectDashboardTile::itemSelectionChanged);
    connect(itemTree, &TLActionTreeWidget::toggleQuicklook, this, &TLProjectDashboardTile::toggleQuickLookSelected);
}

TLProjectDashboardTile::~TLProjectDashboardTile()
{
    // The tree goes with the tile's children; it lets go of the model first.
    itemTree->setModel(nullptr);
    // The model was created with a null parent, so no object tree would free it.
    delete itemModel;
}

// Asks for the master database on each call, so a model made after a change of connection reads
// the new one. The caller owns the result.
ActionModel *TLProjectDashboardTile::createItemModel(int completion) const
{
    return new ActionModel(BWDBHelper::masterDatabase(), listUid, ActionModelTileMode, QString(), QDateTime(),
                           QDateTime(), 7, completion, 0, QString(), QString(), 0, 0, nullptr);
}

void TLProjectDashboardTile::showItemModel(ActionModel *model)
{
    // Kept aside because itemModel is overwritten before the tree has switched over.
    QPointer<ActionModel> replaced = itemModel;
    itemModel = model;
    // The delegate forgets the rows of the old model before the tree lets go of it.
    itemTree->setCurrentProjectUID(QString(), 0);
    // Comes before the loop below, since columns can be hidden only once the tree has a model that
    // provides them.
    itemTree->setModel(model);
    // The row delegate paints the whole item in column 0.
    for (int column = 1; column < model->columnCount(); ++column)
        itemTree->setColumnHidden(column, true);
    // Deletion waits for the event loop, when the tree is already on the new model. The second
    // test keeps a model that is passed in again from being freed while it is shown.
    if (replaced && replaced != model)
        replaced->deleteLater();
}

void TLProjectDashboardTile::toggleButtonClicked()
{
    qCDebug(lcPanels) << "void TLProjectDashboardTile::toggleButtonClicked()";
    // The text names the list on show, so Next Steps here means that the completed items come
    // next, with completion 2; any other text leads back to completion 1.
    if (toggleButton->text() == nextStepsText) {
        toggleButton->setText(completedText);
        showItemModel(createItemModel(2));
    } else {
        toggleButton->setText(nextStepsText);
        showItemModel(createItemModel(1));
    }
}

void TLProjectDashboardTile::labelButtonClicked()
{
    qCDebug(lcPanels) << "void TLProjectDashboardTile::labelButtonClicked()";
    emit goToProjectRequested(listUid);
}

void TLProjectDashboardTile::closeButtonClicked()
{
    qCDebug(lcPanels) << "void TLProjectDashboardTile::closeButtonClicked()";
    // The dashboard rebuilds its grid inside this emit and schedules this tile for deletion. The
    // tile outlives the call only because that deletion is deferred, so code that counts on the
    // tile staying in the dashboard does not belong after it.
    emit removeProjectFromDashboard(listUid);
}

void TLProjectDashboardTile::itemSelectionChanged(const QModelIndex &index)
{
    qCDebug(lcPanels) << "void TLProjectDashboardTile::itemSelectionChanged(QModelIndex)";
    if (!index.isValid() || !index.model()) {
        emit selectionChangeRequested(QString());
        return;
    }
    // The index names the clicked cell, not the one that holds the uid. Keeping the parent matters
    // for nested items: row 2 under some item would otherwise be taken for row 2 of the top level.
    const QModelIndex uidIndex = index.model()->index(index.row(), ItemColumn::Uid, index.parent());
    emit selectionChangeRequested(uidIndex.data(Qt::DisplayRole).toString());
}

void TLProjectDashboardTile::toggleQuickLookSelected()
{
    qCDebug(lcPanels) << "void TLProjectDashboardTile::toggleQuickLookSelected()";
    emit toggleQuickLookRequested();
}
