/*
 * Fills the test database with a few projects and items, pins the clock and reads back what a
 * dashboard tile shows and what the settings hold. fillLists() builds its rows through the item
 * and project fixtures and reports failure as false, so a test can stop early. The reading helpers
 * go through the tile's model, its named child widgets and its painted pixels. storeTiles() writes
 * by way of DashboardTileSettings, while storedTiles() reads the raw keys, so the stored layout is
 * checked apart from the code that writes it.
 */
#include "DashboardFixture.h"

#include "BWHelper.h"
#include "Clock.h"
#include "DashboardTileSettings.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "ProjectFixture.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDashboardTile.h"

#include <QPushButton>
#include <QSettings>

namespace DashboardFixture {

namespace {

QString decemberAt(int day, int hour)
{
    return BWHelper::dateTimeToStoredString(QDateTime(QDate(2026, 12, day), QTime(hour, 0)));
}

// The entries of more go in last and replace a default with the same key. The name is the uid in
// capitals, so open("p1", 0) stores an item named "P1" in project p.
bool open(const QString &uid, int priority, const QVariantMap &more = {})
{
    QVariantMap fields { { "name", uid.toUpper() }, { "tlprojects_uid", "p" }, { "priority", priority } };
    fields.insert(more);
    return ItemFixture::item(uid, fields);
}

} // namespace

void pinClock()
{
    Clock::pin(QDateTime(QDate(2026, 12, 16), QTime(14, 37)));
}

bool fillLists()
{
    const auto status = [](int value) { return QList<QPair<QString, QVariant>> { { "status", value } }; };
    bool ok = ProjectFixture::project("p", "Plan", ProjectFixture::null(), status(1))
        && ProjectFixture::project("r", "Risk", ProjectFixture::null(), status(2))
        && ProjectFixture::project("g", "Gone", ProjectFixture::null(), status(3))
        && ProjectFixture::project("o", "Odd", ProjectFixture::null(), status(9));
    ok = ok && open("p1", 0) && open("p2", 2, { { "end_dt", decemberAt(22, 12) } }) && open("p3", 1) && open("p4", 3) && open("p5", 0, { { "flagged", 1 } })
        && open("p6", 2, { { "end_dt", decemberAt(20, 12) } }) && open("p7", 2, { { "end_dt", decemberAt(18, 12) } })
        && open("s", 3, { { "flagged", 1 }, { "protectionlevel", 2 } });
    for (int day = 1; day <= 6 && ok; ++day)
        ok = open(QStringLiteral("c%1").arg(day), 1, { { "completed_dt", decemberAt(day, 10) } });
    return ok && open("sc", 1, { { "completed_dt", decemberAt(7, 10) }, { "protectionlevel", 2 } })
        && ItemFixture::item("i1", { { "name", "Ivy" }, { "tlprojects_uid", kInbox },
                                     { "review_dt", decemberAt(16, 9) } });
}

QString shownItems(const TLProjectDashboardTile &tile)
{
    const QAbstractItemModel *model = tile.actionTree()->model();
    QStringList uids;
    // A tree without a model gives an empty string, the same as a model without rows.
    for (int row = 0; model && row < model->rowCount(); ++row)
        uids << model->index(row, ItemColumn::Uid).data().toString();
    return uids.join(QLatin1Char(','));
}

QPushButton *button(const TLProjectDashboardTile &tile, const char *name)
{
    return tile.findChild<QPushButton *>(QLatin1String(name));
}

QColor stripColour(TLProjectDashboardTile &tile)
{
    auto *strip = tile.findChild<QWidget *>(QStringLiteral("statusStrip"));
    if (!strip)
        return QColor();
    // The middle is taken from the image's own size, since a grab on a scaled screen has more
    // pixels than the widget's size says.
    const QImage image = strip->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void storeTiles(const QStringList &uids)
{
    DashboardTileSettings::write(uids);
}

QString storedTiles()
{
    QSettings settings;
    settings.sync();
    const auto text = [&](const QString &key) {
        return settings.contains(key) ? settings.value(key).toString() : QStringLiteral("-");
    };
    QStringList uids;
    // Array entries count from 1. A missing size reads as -1 and skips the loop, so with none of
    // the keys stored the result is "-||-".
    const int size = settings.value(QStringLiteral("projectDashboardTiles/size"), -1).toInt();
    for (int i = 1; i <= size; ++i)
        uids << text(QStringLiteral("projectDashboardTiles/%1/dashboardTile").arg(i));
    return QStringList { text(QStringLiteral("projectDashboardTiles/size")), uids.join(QLatin1Char(',')),
                         text(QStringLiteral("projectDashboardTileCount")) }
        .join(QLatin1Char('|'));
}

}
