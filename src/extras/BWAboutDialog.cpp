#include "BWAboutDialog.h"

#include "FontWeight.h"
#include "Logging.h"
#include "MakerSite.h"
#include "UnopenedUrlNotice.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

BWAboutDialog::BWAboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizeGripEnabled(false);
    setWindowTitle(tr("About Tessaly"));
    const QFont textFont = FontWeight::arial(9);
    setWindowIcon(QIcon(QStringLiteral(":Pictorium Desktop/build/Checkmark16blue.png")));

    m_picture = new QLabel(this);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/Pictorium Desktop/build/AboutDialog.png")));

    m_copyright = new QLabel(
        tr("&nbsp;Copyright &copy; 2011-2024 Brindleworks Ltd.<br>&nbsp;All rights reserved."), this);
    m_copyright->setFont(textFont);
    m_copyright->setTextFormat(Qt::RichText);

    // One arg call fills both markers, so a percent sequence inside the address stays as it is
    // rather than being taken for a marker.
    m_webLink = new QLabel(tr("&nbsp;For more information visit <a href=\"%1\">%2</a>")
                               .arg(MakerSite::address(), MakerSite::host()),
                           this);
    m_webLink->setFont(textFont);
    m_webLink->setTextFormat(Qt::RichText);
    // A QLabel emits linkActivated only while its openExternalLinks is off, the default; turning
    // that on would bypass showWebSite.
    connect(m_webLink, &QLabel::linkActivated, this, &BWAboutDialog::showWebSite);

    auto *textColumn = new QVBoxLayout;
    textColumn->addWidget(m_copyright);
    textColumn->addSpacing(8);
    textColumn->addWidget(m_webLink);
    textColumn->addSpacing(25);

    auto *textRow = new QHBoxLayout;
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->setSpacing(0);
    textRow->addSpacing(21);
    textRow->addLayout(textColumn);
    textRow->addSpacing(21);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(m_picture);
    main->addSpacing(5);
    main->addLayout(textRow);

    // Stands on the picture, outside the layout.
    m_version = new QLabel(QCoreApplication::applicationVersion(), this);
    m_version->setStyleSheet(QStringLiteral("color: white"));
    // Dialog coordinates: they fall on the picture because the main layout has no margins and puts
    // the picture first. Created after the picture, this label is stacked above it.
    m_version->setGeometry(25, 60, 200, 20);
}

BWAboutDialog::~BWAboutDialog() = default;

void BWAboutDialog::showWebSite(const QString &link)
{
    qCDebug(lcExtras) << "void BWAboutDialog::showWebSite(QString link)" << link;
    UnopenedUrlNotice::openOrTell(this, QUrl(link));
}
