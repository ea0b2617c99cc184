/*
 * Supplies printing tests with a known list, painted rows to measure and PDFs to read back.
 * openList fills a fresh database through buildList, and a ListModel made afterwards reads from
 * that database, so the list must be opened first. Rows are painted by paintRow onto a white page,
 * and the pixel helpers then clip their area to that image and share one idea of what counts as a
 * mark. PrintedPdf needs a successful load before its pages can be measured, searched or rendered.
 */
#include "PrintTestSupport.h"

#include "BWDBHelper.h"
#include "ItemFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QPainter>
#include <QRegularExpression>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTest>

namespace PrintTestSupport {

namespace {

// White has a grey value of 255. Anything from 235 up counts as blank, so very faint edges of
// smoothed glyphs are not taken for ink: grey 230 is a mark, grey 240 is not.
bool isMark(QRgb pixel)
{
    return qGray(pixel) < 235;
}

// Scans row by row from the top or the bottom and stops at the first mark. The result is a row of
// the whole image, not one relative to the area.
int markedRow(const QImage &image, const QRect &area, bool first)
{
    const QRect inside = area.intersected(image.rect());
    for (int i = 0; i < inside.height(); ++i) {
        // For an area with top 10 and height 5 this visits 10 to 14 when first is set, and 14 to
        // 10 otherwise.
        const int y = first ? inside.top() + i : inside.bottom() - i;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isMark(image.pixel(x, y)))
                return y;
        }
    }
    // Also the answer when the area lies wholly outside the image, as the clipped height is then
    // 0.
    return -1;
}

// The test receives one pixel's QRgb and returns whether it counts. Parts of the area beyond the
// image are left out, so an area outside it gives 0.
template<typename Test>
int count(const QImage &image, const QRect &area, Test test)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

} // namespace

// buildList numbers the lines from 1 to 10; a test can ask for the same text by that number.
QString catalogNoteLine(int n)
{
    return QStringLiteral("Catalogue note line %1").arg(n);
}

// Stops at the first row that cannot be written and returns false; what was written before stays
// in the database.
bool buildList()
{
    QStringList catalogNote;
    for (int n = 1; n <= 10; ++n)
        catalogNote << catalogNoteLine(n);
    const QString paragraph = QStringLiteral(
        "The weeds along the north wall come back every spring, so pull them with their roots, "
        "fill the bare ground with bark mulch from the shed and keep an eye on the corner by the "
        "compost heap where the nettles grew so tall last year that nobody could reach the tap.");
    // Completes an item's fields for project P. The map is taken by value, so the additions stay
    // with this item.
    const auto inP = [](QVariantMap fields) {
        fields.insert(QStringLiteral("tlprojects_uid"), QStringLiteral("P"));
        fields.insert(QStringLiteral("type"), 0);
        // A given value is kept and a missing one gets the default: "seeds" keeps flagged 1 and
        // priority 3, while "nursery" ends up with 0 and 1. The project and the type, in contrast,
        // are overwritten whatever was passed.
        fields.insert(QStringLiteral("flagged"), fields.value(QStringLiteral("flagged"), 0));
        fields.insert(QStringLiteral("priority"), fields.value(QStringLiteral("priority"), 1));
        return fields;
    };
    using ItemFixture::item;
    // The chain runs strictly from left to right, so the project and contexts exist before the
    // items, a parent before its child, and an item before its links and attachment.
    return ItemFixture::project(QStringLiteral("P"), QStringLiteral("Garden Plan"))
        && ItemFixture::context(QStringLiteral("C1"), QStringLiteral("Anna"))
        && ItemFixture::context(QStringLiteral("C2"), QStringLiteral("Shed"))
        && item(QStringLiteral("seeds"),
                inP({ { "name", "Order seeds" },
                      { "priority", 3 },
                      { "flagged", 1 },
                      { "review_dt", ItemFixture::at(3, 15, 9) },
                      { "comment", "Ask for the organic ones" } }))
        && ItemFixture::link(QStringLiteral("seeds"), QStringLiteral("C1"), QStringLiteral("R"))
        && ItemFixture::link(QStringLiteral("seeds"), QStringLiteral("C2"), QString(""))
        && item(QStringLiteral("catalog"),
                inP({ { "name", "Compare catalogues" },
                      { "super_uid", "seeds" },
                      { "comment", catalogNote.join(QLatin1Char('\n')) } }))
        && item(QStringLiteral("nursery"), inP({ { "name", "Call the nursery" }, { "super_uid", "catalog" } }))
        && item(QStringLiteral("fence"),
                inP({ { "name", "Fix the fence" },
                      { "priority", 0 },
                      { "completed_dt", ItemFixture::at(2, 1, 12) },
                      { "comment", "  \n\t " } }))
        && ItemFixture::attachment(QStringLiteral("fence>a"), QStringLiteral("fence"),
                                   QStringLiteral("https://example.org/fence"), QStringLiteral("URL"))
        && item(QStringLiteral("roses"), inP({ { "name", "Water the roses" }, { "priority", 4 } }))
        && item(QStringLiteral("weeds"), inP({ { "name", "Pull the weeds" }, { "comment", paragraph } }));
}

// Remembers only the last list opened. Going to another function or backend and back builds the
// list anew.
bool openList(int backend)
{
    static QString opened;
    const QString key = QString::fromLatin1(QTest::currentTestFunction()) + QString::number(backend);
    if (key == opened)
        return true;
    // Forgotten before the attempt, so after a failure the next data row tries again instead of
    // using a half-built list.
    opened.clear();
    if (!TestDatabase::openFresh(backend)) {
        qWarning() << TestDatabase::lastError();
        return false;
    }
    if (!buildList())
        return false;
    opened = key;
    return true;
}

// The database is taken at construction, so openList must have succeeded by then. The tester is a
// member and so starts after the base model is complete and ends before it goes; its findings are
// reported as Qt Test failures.
ListModel::ListModel(const QString &listUID)
    : ActionModel(BWDBHelper::masterDatabase(), listUID, ActionModelListMode, QString(), QDateTime(), QDateTime(), 7,
                  3, 0, QString(), QString(), 0, 0)
    , m_tester(this, QAbstractItemModelTester::FailureReportingMode::QtTest)
{
}

QImage page(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // An inch is 0.0254 m, so 300 dpi becomes 11811 dots per metre. Fonts sized in points follow
    // this: 12 points come out 50 pixels high.
    const int dotsPerMeter = qRound(300 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels, so it has to be filled before anything is painted or
    // counted.
    image.fill(Qt::white);
    return image;
}

QImage paintRow(const QStyledItemDelegate &delegate, const QModelIndex &index, const QRect &rect,
                const QString &artifact)
{
    // The page starts at 0,0 and reaches past the rect, so paint that spills over can be found. A
    // rect at 100,50 of 1000 x 80 has right 1099 and bottom 129, which gives a page of 1299 x 329.
    QImage image = page(QSize(rect.right() + 200, rect.bottom() + 200));
    QStyleOptionViewItem option;
    option.rect = rect;
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    // The painter must let go of the image before it is saved and returned.
    painter.end();
    TestEnvironment::saveArtifact(image, artifact);
    return image;
}

int marks(const QImage &image, const QRect &area)
{
    return count(image, area, isMark);
}

int bluePixels(const QImage &image, const QRect &area)
{
    // Greys and white have equal red and blue and never count; pure blue does, with a difference
    // of 255. Green is not looked at.
    return count(image, area, [](QRgb p) { return qBlue(p) > qRed(p) + 60; });
}

QColor darkest(const QImage &image, const QRect &area)
{
    // Starts from white, which is therefore the answer for an area outside the image. Of equally
    // dark pixels the first one found is kept.
    QRgb best = qRgb(255, 255, 255);
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(image.pixel(x, y)) < qGray(best))
                best = image.pixel(x, y);
        }
    }
    return QColor(best);
}

int firstMarkedRow(const QImage &image, const QRect &area)
{
    return markedRow(image, area, true);
}

int lastMarkedRow(const QImage &image, const QRect &area)
{
    return markedRow(image, area, false);
}

QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

PrintedPdf::PrintedPdf()
    : m_document(std::make_unique<QPdfDocument>())
{
}

// Defined here, where QPdfDocument is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
PrintedPdf::~PrintedPdf() = default;

bool PrintedPdf::load(const QString &path)
{
    const QPdfDocument::Error error = m_document->load(path);
    if (error == QPdfDocument::Error::None)
        return true;
    // Written on failure only, so error() is meaningful right after a load that returned false.
    m_error = QStringLiteral("%1 does not load: error %2").arg(path).arg(int(error));
    return false;
}

int PrintedPdf::pageCount() const
{
    return m_document->pageCount();
}

QSizeF PrintedPdf::pageSize(int page) const
{
    return m_document->pagePointSize(page);
}

// Pages count from 0 here and in the other methods.
QString PrintedPdf::text(int page) const
{
    return m_document->getAllText(page).text();
}

QRectF PrintedPdf::boundsOf(int page, const QString &text) const
{
    // The page's text may hold blanks between letters: look for the text
    // without blanks, then select what it spans on the page.
    const QString all = this->text(page);
    // letters is the page's text without blanks, and positions holds for each letter its index in
    // the full text. For "G arden Plan" the letters are "GardenPlan" and the positions start 0, 2,
    // 3.
    QString letters;
    QList<int> positions;
    for (int i = 0; i < all.size(); ++i) {
        if (!all.at(i).isSpace()) {
            letters += all.at(i);
            positions << i;
        }
    }
    const QString wanted = withoutBlanks(text);
    const int at = letters.indexOf(wanted);
    // An empty text would be found at 0 and then ask for position -1 below, so it is turned away
    // together with a text that is absent.
    if (at < 0 || wanted.isEmpty())
        return QRectF();
    const int start = positions.at(at);
    // One past the last letter wanted. "Garden" in "G arden Plan" starts at 0 and ends at 7, so
    // the selection takes in the blank between its letters.
    const int end = positions.at(at + wanted.size() - 1) + 1;
    return m_document->getSelectionAtIndex(page, start, end - start).boundingRectangle();
}

QList<QImage> PrintedPdf::renderPages(const QString &artifact) const
{
    QList<QImage> pages;
    for (int n = 0; n < pageCount(); ++n) {
        const QSizeF points = m_document->pagePointSize(n);
        // A point is 1/72 inch, hence the factor 100/72: a page of 595 x 842 points becomes 826 x
        // 1169 pixels.
        QImage image = m_document->render(n, (points * 100.0 / 72.0).toSize());
        // Transparent where nothing was painted: show it on white.
        QImage onWhite(image.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        // The painter is a temporary and ends with this statement, so the picture is finished when
        // it is saved.
        QPainter(&onWhite).drawImage(0, 0, image);
        // The saved files count from 1, while the returned list is indexed from 0.
        TestEnvironment::saveArtifact(onWhite, QStringLiteral("%1-%2").arg(artifact).arg(n + 1));
        pages << onWhite;
    }
    return pages;
}

} // namespace PrintTestSupport
