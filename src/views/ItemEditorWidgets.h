#pragma once

#include <QRect>
#include <QString>

class BWActionBarButton;
class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QPalette;
class QTextEdit;
class QWidget;

// Makers of the item row editor's children: each child is made inside the
// editor frame with its object name, font, margins and look, in the order
// the caller makes them.
namespace ItemEditorWidgets {

// Hover background of every field.
inline const QString kHoverColour = QStringLiteral("#f0f0f0");

// Transparent window and base, black text: the row painted under the
// editor shows through the frame and its fields.
QPalette transparentPalette(const QPalette &base);

// Style sheets of the field groups.
QString titleStyleSheet();
QString dateStyleSheet();
QString detailStyleSheet();
QString commentStyleSheet();

// A shown single-line field: no frame, no margins, opaque painting.
QLineEdit *addField(QFrame *frame, const QString &name, const QString &placeholder, const QFont &font,
                    const QString &styleSheet);
// A hidden value carrier written by a picker and read at commit.
QLineEdit *addHiddenField(QFrame *frame, const QString &name);
// A field button (type 2) or pop-up button (type 3) showing a resource
// image; opaque ones paint without the frame drawn beneath.
BWActionBarButton *addButton(QFrame *frame, const QString &name, int type, const QString &imagePath,
                             bool opaque = true);
// A summary label in the given font.
QLabel *addSummaryLabel(QFrame *frame, const QString &name, const QFont &font);

// Sets the geometry of the named child, if the frame has it.
void place(QWidget *frame, const QString &name, const QRect &rect);

// Fills a field with a text to edit; a text too long to edit in place
// (ShownText::editsInPlace) is shown shortened instead, read-only, with a
// line that says so and that a click opens it in a window of its own.
void showText(QLineEdit *field, const QString &text);
// A note given as its beginning only (wholeSize: the stored note's size in
// bytes) is always shown shortened.
void showComment(QTextEdit *field, const QString &comment, qint64 wholeSize = -1);
// Whether the field shows a shortened text, which is never read back.
bool isShortened(const QWidget *field);
// The comment the field holds now, exactly as it was given when it was
// left alone.
QString commentText(const QTextEdit *field);

}
