/*
 * Builds a fixed-width modal dialog with an icon, a title, a wrapping text and up to three
 * buttons. The constructor fills in placeholders; the setters replace them, and
 * setInformativeText() also recomputes the fixed height through dialogSize(). exec() returns 1 for
 * the accept button, 0 for the reject button or a dismissed dialog, and 2 for the info button.
 */
#include "BWMessageBox.h"

#include "FontWeight.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

BWMessageBox::BWMessageBox(QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);

    const QFont titleFont = FontWeight::arial(10, 100);
    const QFont textFont = FontWeight::arial(9);

    setStyleSheet(QStringLiteral("QDialog {background: white;}"));

    m_iconLabel = new QLabel;
    m_iconLabel->setPixmap(QPixmap(QStringLiteral(":/icons2/TessalyDialogIcon64px.png")));
    m_iconLabel->setFixedSize(64, 64);

    auto *iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, 0, 0, 0);
    iconColumn->addSpacing(20);
    iconColumn->addWidget(m_iconLabel, 0);
    iconColumn->addStretch(100);

    m_titleLabel = new QLabel(QStringLiteral("Title"));
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setMargin(0);
    m_titleLabel->setIndent(0);

    m_informativeLabel = new QLabel(QStringLiteral("Informative Text"));
    m_informativeLabel->setFont(textFont);
    m_informativeLabel->setWordWrap(true);
    m_informativeLabel->setMargin(0);
    m_informativeLabel->setIndent(0);
    // Its height follows its width: without that the layout gave it the
    // height of some other width and cut off the last lines.
    QSizePolicy wrapped(QSizePolicy::Expanding, QSizePolicy::Minimum);
    wrapped.setHeightForWidth(true);
    m_informativeLabel->setSizePolicy(wrapped);
    m_informativeLabel->setAlignment(Qt::AlignTop);

    auto *textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->addSpacing(20);
    textColumn->addWidget(m_titleLabel, 0);
    textColumn->addWidget(m_informativeLabel, 100);

    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addSpacing(22);
    topRow->addLayout(iconColumn, 0);
    topRow->addSpacing(10);
    topRow->addLayout(textColumn, 100);
    topRow->addSpacing(20);

    m_acceptButton = new QPushButton(QStringLiteral("B1"));
    connect(m_acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    m_infoButton = new QPushButton(QStringLiteral("B2"));
    // An explicit hide() survives the showing of the dialog, so the button stays away until its
    // text setter calls show().
    m_infoButton->hide();
    connect(m_infoButton, &QPushButton::clicked, this, &BWMessageBox::infoButtonClicked);
    m_rejectButton = new QPushButton(QStringLiteral("B3"));
    m_rejectButton->hide();
    connect(m_rejectButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch(100);
    buttonRow->addWidget(m_rejectButton, 0);
    buttonRow->addWidget(m_infoButton, 0);
    buttonRow->addWidget(m_acceptButton, 0);
    buttonRow->addSpacing(20);

    auto *main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->addLayout(topRow, 0);
    main->addLayout(buttonRow, 0);
    main->addSpacing(12);
    // Hands the labels and buttons created without a parent to the dialog, which deletes them with
    // itself.
    setLayout(main);

    setFixedWidth(456);
    setFixedHeight(dialogSize().height());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizeGripEnabled(false);
    // Keeps the window modality set at the start; had none been set, this call would make the
    // dialog modal for the whole application.
    setModal(true);
    setWindowIcon(QIcon(QStringLiteral(":Pictorium Desktop/build/Checkmark16blue.png")));
}

BWMessageBox::~BWMessageBox() = default;

void BWMessageBox::setText(const QString &text)
{
    m_titleLabel->setText(text);
}

QWidget *BWMessageBox::windowOver(QWidget *near)
{
    // Climbs out of translucent windows to the window of their parent, and stops at the first
    // opaque one or at one without a parent. A null widget gives null.
    QWidget *window = near ? near->window() : nullptr;
    while (window && window->testAttribute(Qt::WA_TranslucentBackground) && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

void BWMessageBox::setInformativeText(const QString &text)
{
    m_informativeLabel->setText(text);
    m_informativeLabel->adjustSize();
    // The height is fixed, so a longer text would be cut off without this.
    setFixedHeight(dialogSize().height());
}

void BWMessageBox::setAcceptButtonText(const QString &text)
{
    m_acceptButton->setText(text);
    m_acceptButton->show();
}

void BWMessageBox::setRejectButtonText(const QString &text)
{
    m_rejectButton->setText(text);
    m_rejectButton->show();
}

void BWMessageBox::setInfoButtonText(const QString &text)
{
    m_infoButton->setText(text);
    m_infoButton->show();
}

QString BWMessageBox::text() const
{
    return m_titleLabel->text();
}

QString BWMessageBox::informativeText() const
{
    return m_informativeLabel->text();
}

QSize BWMessageBox::dialogSize() const
{
    // At most 456 - 22 - 64 - 10 - 20 = 340 pixels are left for the text column, and 330 stays a
    // little below that. The 100 covers title, buttons and spacing: a text 45 pixels high gives a
    // dialog height of 145.
    return QSize(456, m_informativeLabel->heightForWidth(330) + 100);
}

int BWMessageBox::exec()
{
    m_acceptButton->setFocus(Qt::OtherFocusReason);
    return QDialog::exec();
}

void BWMessageBox::infoButtonClicked()
{
    // A result of 2 stays apart from QDialog::Accepted (1) and QDialog::Rejected (0).
    done(2);
}
