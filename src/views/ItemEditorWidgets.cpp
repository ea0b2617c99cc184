/*
 * Builds the child widgets of an editor frame and moves texts in and out of them. The makers give
 * each child an object name, by which place() finds it again. showText() and showComment() decide
 * whether a text can be edited in place and note the answer as a property on the field itself.
 * isShortened() reads that property and has to be asked before a field is read back, since a
 * shortened field holds a notice instead of its text.
 */
#include "ItemEditorWidgets.h"

#include "BWActionBarButton.h"
#include "EditableText.h"
#include "ShownText.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QTextEdit>

namespace ItemEditorWidgets {

// Roles not set here keep the colours of the base palette.
QPalette transparentPalette(const QPalette &base)
{
    QPalette palette(base);
    // All three groups are set so that the look stays the same when the window loses focus or a
    // field is disabled.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setBrush(group, QPalette::Window, QBrush(Qt::transparent, Qt::SolidPattern));
        palette.setBrush(group, QPalette::Base, QBrush(Qt::transparent, Qt::SolidPattern));
        palette.setBrush(group, QPalette::Text, QBrush(Qt::black, Qt::SolidPattern));
    }
    return palette;
}

QString titleStyleSheet()
{
    return QStringLiteral("QLineEdit {margin: -1px; margin-bottom: 0px;} QLineEdit:hover {background:")
        + kHoverColour + QStringLiteral(";}");
}

// The side borders are 2 pixels wide in both states, so hovering changes colours without shifting
// the text.
QString dateStyleSheet()
{
    return QStringLiteral("QLineEdit {margin: -1px; border-left: 2px solid lightgray; border-right: 2px solid "
                          "lightgray;} QLineEdit:hover {background:")
        + kHoverColour
        + QStringLiteral("; border-left: 2px solid darkgray; border-right: 2px solid darkgray;}");
}

QString detailStyleSheet()
{
    return QStringLiteral("QLineEdit {margin: -1px; } QLineEdit:hover {background:") + kHoverColour
        + QStringLiteral("; }");
}

QString commentStyleSheet()
{
    // The pale yellow is written as rgb(): Qt 6 reads no three-value rgba().
    return QStringLiteral(
        "QTextEdit {margin: 0px; border-width: 0px; padding-top: -5px; padding-left: -3px; background: "
        "rgb(255,255,235); border-right: 2px solid rgb(255,255,204); border-top: 1px solid "
        "rgb(255,255,204); } QTextEdit:hover, QTextEdit:focus {background: rgb(255,255,204);}");
}

QLineEdit *addField(QFrame *frame, const QString &name, const QString &placeholder, const QFont &font,
                    const QString &styleSheet)
{
    auto *edit = new QLineEdit(frame);
    edit->setObjectName(name);
    edit->setFrame(false);
    edit->setPlaceholderText(placeholder);
    edit->setFont(font);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->setStyleSheet(styleSheet);
    // Tells Qt that the field paints all its pixels itself, so nothing is erased beneath it first.
    edit->setAttribute(Qt::WA_OpaquePaintEvent);
    return edit;
}

QLineEdit *addHiddenField(QFrame *frame, const QString &name)
{
    auto *edit = new QLineEdit(frame);
    edit->setObjectName(name);
    // An explicit hide() keeps the field hidden when the frame is shown later.
    edit->hide();
    return edit;
}

BWActionBarButton *addButton(QFrame *frame, const QString &name, int type, const QString &imagePath, bool opaque)
{
    auto *button = new BWActionBarButton(type, QString(), QPixmap(imagePath), frame);
    button->setObjectName(name);
    button->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    return button;
}

QLabel *addSummaryLabel(QFrame *frame, const QString &name, const QFont &font)
{
    auto *label = new QLabel(frame);
    label->setObjectName(name);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: black;"));
    return label;
}

void place(QWidget *frame, const QString &name, const QRect &rect)
{
    // Searches direct children only, so a widget of the same name deeper down is not moved by
    // mistake.
    if (QWidget *child = frame->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        child->setGeometry(rect);
}

namespace {

// Property names shared by the functions that fill a field and those that read it: both sides must
// use the same constant.
const char *const kShortened = "shortenedText";
// The comment a field was given, to read an untouched field back exactly.
const char *const kGiven = "givenText";
// As much of a long text as a field shows before the line about it.
constexpr qsizetype kLineBeginning = 80;
constexpr int kCommentLines = 14;
constexpr qsizetype kCommentLineChars = 120;

} // namespace

void showText(QLineEdit *field, const QString &text)
{
    // Property and read-only state are set on each call, so a field that held a long text becomes
    // editable again when it gets a short one.
    const bool shortened = !ShownText::editsInPlace(text);
    field->setProperty(kShortened, shortened);
    field->setReadOnly(shortened);
    if (!shortened) {
        field->setText(text);
        return;
    }
    // Both values go into one arg() call, which replaces in a single pass: a "%2" inside the
    // user's text stays as typed.
    field->setText(QCoreApplication::translate("ItemEditorWidgets", "%1 … (%2: click to edit it in a window of its own)")
                       .arg(ShownText::line(text, kLineBeginning), ShownText::lengthText(text)));
    // Shows the beginning of the line; setText() leaves the cursor at the end.
    field->setCursorPosition(0);
}

void showComment(QTextEdit *field, const QString &comment, qint64 wholeSize)
{
    // A wholeSize of 0 or more marks the comment as a mere beginning. Even a short one is then not
    // edited in place, since saving it would cut the stored note.
    const bool inPlace = wholeSize < 0 && ShownText::editsInPlace(comment);
    const EditableText editable = inPlace ? EditableText(comment) : EditableText();
    // A short comment is also shown read-only if EditableText reports that it would not read back.
    const bool shortened = !inPlace || !editable.readsBack();
    field->setProperty(kShortened, shortened);
    field->setReadOnly(shortened);
    if (!shortened) {
        field->setProperty(kGiven, comment);
        field->setPlainText(editable.shown());
        return;
    }
    // Drops the text kept by an earlier call. The excerpt is appended after arg() has run, so
    // percent signs in the note are not taken for place markers.
    field->setProperty(kGiven, QVariant());
    // As much as the field shows; only shown, so it is never read back.
    field->setPlainText(
        QCoreApplication::translate("ItemEditorWidgets",
                                    "This note is too long to edit here (%1). Click here or press Enter to edit "
                                    "it in a window of its own.")
            .arg(wholeSize < 0 ? ShownText::lengthText(comment) : ShownText::sizeText(wholeSize))
        + QStringLiteral("\n\n") + ShownText::box(comment, kCommentLines, kCommentLineChars) + QChar(0x2026));
}

// False for a null field and for one that was never filled, whose property is not set.
bool isShortened(const QWidget *field)
{
    return field && field->property(kShortened).toBool();
}

// Valid only for a field that is not shortened: otherwise the kept text is empty and the document
// holds the notice.
QString commentText(const QTextEdit *field)
{
    return EditableText(field->property(kGiven).toString()).textFor(EditableText::documentText(field->document()));
}

}
