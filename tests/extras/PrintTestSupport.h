#pragma once

#include "ActionModel.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPdfDocument;
class QStyledItemDelegate;

// What the printing tests share: a list to print, rows painted as on a
// 300 dpi page, and printed PDFs read back.
namespace PrintTestSupport {

// Project "P" ("Garden Plan"), on "MASTER":
//   seeds     "Order seeds": priority 3, flagged, reviewed 2024-03-15 09:00
//             local, contexts Anna (R) and Shed, a one-line note
//     catalog   "Compare catalogues": a note of ten lines
//       nursery   "Call the nursery"
//   fence     "Fix the fence": completed, priority 0, one attachment, a note
//             of blanks only
//   roses     "Water the roses": priority 4, no note
//   weeds     "Pull the weeds": a note of one long paragraph
bool buildList();
// A fresh database of the backend holding that list, once per test function
// and backend: the data rows of one function share it, so they must leave
// the list as it was.
bool openList(int backend);
// The note of "catalog", line n reading "Catalogue note line n".
QString catalogNoteLine(int n);

// Every item of a list, completed ones too, watched by the model tester.
class ListModel : public ActionModel
{
public:
    explicit ListModel(const QString &listUID = QStringLiteral("P"));

private:
    QAbstractItemModelTester m_tester;
};

// A white picture that measures and paints like a 300 dpi printer page.
QImage page(const QSize &size);
// The row of index painted by delegate into rect on a page a little larger
// than the rect; saved under test-artifacts/<artifact>.png.
QImage paintRow(const QStyledItemDelegate &delegate, const QModelIndex &index, const QRect &rect,
                const QString &artifact);

// Pixels of the area darker than the white page.
int marks(const QImage &image, const QRect &area);
// Pixels of the area that are clearly blue.
int bluePixels(const QImage &image, const QRect &area);
// The darkest pixel of the area.
QColor darkest(const QImage &image, const QRect &area);
// First and last row of the area holding a mark; -1 when none.
int firstMarkedRow(const QImage &image, const QRect &area);
int lastMarkedRow(const QImage &image, const QRect &area);

// Text read back from a PDF comes with blanks between letters where the
// glyphs were placed one by one: texts are compared without any.
QString withoutBlanks(QString text);

// A PDF read back with QtPdf.
class PrintedPdf
{
public:
    PrintedPdf();
    ~PrintedPdf();
    // False (with the reason in error()) when the file does not load.
    bool load(const QString &path);
    QString error() const { return m_error; }
    int pageCount() const;
    // The page's size in points (its MediaBox).
    QSizeF pageSize(int page) const;
    QString text(int page) const;
    // Where a text first stands on the page (blanks aside), in points;
    // empty when absent.
    QRectF boundsOf(int page, const QString &text) const;
    // Renders every page at 100 dpi as <artifact>-<page>.png and returns them.
    QList<QImage> renderPages(const QString &artifact) const;

private:
    std::unique_ptr<QPdfDocument> m_document;
    QString m_error;
};

} // namespace PrintTestSupport
