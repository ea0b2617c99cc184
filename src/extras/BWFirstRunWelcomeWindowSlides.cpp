/*
 * Moves the welcome window between its start page and the setup and sync pages. The arrow slots
 * call slideOutShow(), which hides the side bar and animates one shared label carrying the page's
 * picture: up from the bottom edge to open a page, back down to leave it. When the animation ends,
 * the matching slideInPage slot shows the widgets that belong to the page reached. The label is
 * the last child made, so whatever must appear on top of it has to be raised.
 */
#include "BWFirstRunWelcomeWindow.h"

#include "Logging.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

void BWFirstRunWelcomeWindow::welcomePageNextButton1Pressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::welcomePageNextButton1Pressed()";
    slideOutShow(SetupPage);
}

void BWFirstRunWelcomeWindow::welcomePageNextButton2Pressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::welcomePageNextButton2Pressed()";
    slideOutShow(SyncPage);
}

void BWFirstRunWelcomeWindow::setupDemoPageBackButtonPressed()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::setupDemoPageBackButtonPressed()";
    slideOutShow(StartPage);
}

void BWFirstRunWelcomeWindow::slideOutShow(int slideNumber)
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::slideOutShow(int)";
    // The side bar is away while the picture moves; the slot that ends the slide brings it back.
    for (QWidget *w : std::as_const(m_sideBar))
        w->hide();

    if (slideNumber == SetupPage || slideNumber == SyncPage) {
        m_pagePicture = QPixmap(slideNumber == SetupPage
                                    ? QStringLiteral(":/Pictorium Desktop/FirstRunWelcomePageSetup01.png")
                                    : QStringLiteral(":/Pictorium Desktop/FirstRunWelcomePageSync01.png"));
        for (QPushButton *next : std::as_const(m_nextButtons))
            next->hide();
        if (!m_slideLabel) {
            m_slideLabel = new QLabel(this);
            m_slideLabel->setObjectName(QStringLiteral("slideLabel"));
            // The page's top comes in first, so it rises from the bottom.
            m_slideLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        m_slideLabel->setPixmap(m_pagePicture);
        // Back to full size before the height is read below, because an earlier slide down has
        // left the label with height 0.
        m_slideLabel->setGeometry(0, 0, m_pagePicture.width(), m_pagePicture.height());
        m_slideLabel->show();
        const int bottom = m_background.height();
        const int page = m_slideLabel->height();
        const int width = m_slideLabel->width();
        // The top edge rises while the height grows. With a background 500 high and a page 450
        // high, the top goes from 498 to 49 and the height from 0 to 450, so the lower edge ends
        // at 499.
        animateSlideLabel(QRect(0, bottom - 2, width, 0), QRect(0, bottom - 1 - page, width, page),
                          slideNumber == SetupPage ? &BWFirstRunWelcomeWindow::slideInPage1Finished
                                                   : &BWFirstRunWelcomeWindow::slideInPage2Finished);
    } else if (slideNumber == StartPage) {
        if (m_slideLabel && !m_pagePicture.isNull()) {
            // The buttons go before the slide starts, as they do not move with the picture and
            // would be left standing over the start page.
            for (QWidget *w : std::as_const(m_setupPage))
                w->hide();
            for (QWidget *w : std::as_const(m_syncPage))
                w->hide();
            const int bottom = m_backgroundLabel->height();
            const int page = m_slideLabel->height();
            const int width = m_slideLabel->width();
            animateSlideLabel(QRect(0, bottom - 1 - page, width, page), QRect(0, bottom - 2, width, 0),
                              &BWFirstRunWelcomeWindow::slideInPage0Finished);
        } else {
            // Already on the start page: nothing slides, the side bar comes back.
            slideInPage0Finished();
        }
    }
    // Set when the slide starts, so currentSlide() names the page being moved to even while the
    // animation still runs.
    m_currentSlide = slideNumber;
}

// Needs m_slideLabel to exist. Deleting a running animation does not emit finished, so only the
// newest slide's slot is called.
void BWFirstRunWelcomeWindow::animateSlideLabel(const QRect &from, const QRect &to,
                                                void (BWFirstRunWelcomeWindow::*finished)())
{
    // A slide still running would end by showing the page it was going to.
    for (auto *running : m_slideLabel->findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly))
        delete running;
    // Parented to the label so that the search above finds it on the next slide.
    auto *animation = new QPropertyAnimation(m_slideLabel, "geometry", m_slideLabel);
    animation->setDuration(kSlideMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QPropertyAnimation::finished, this, finished);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void BWFirstRunWelcomeWindow::slideInPage0Finished()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::slideInPage0Finished()";
    // No raise() here: the label has shrunk to no height by now, or was never made.
    for (QPushButton *next : std::as_const(m_nextButtons))
        next->show();
    for (QWidget *w : std::as_const(m_sideBar))
        w->show();
}

void BWFirstRunWelcomeWindow::slideInPage1Finished()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::slideInPage1Finished()";
    // The label was made after these widgets and covers them, so show() alone would leave them out
    // of sight.
    for (QWidget *w : std::as_const(m_setupPage)) {
        w->show();
        w->raise();
    }
    showSideBar();
}

void BWFirstRunWelcomeWindow::slideInPage2Finished()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::slideInPage2Finished()";
    for (QWidget *w : std::as_const(m_syncPage)) {
        w->show();
        w->raise();
    }
    showSideBar();
}

void BWFirstRunWelcomeWindow::showSideBar()
{
    qCDebug(lcExtras) << "void BWFirstRunWelcomeWindow::showSideBar()";
    for (QWidget *w : std::as_const(m_sideBar)) {
        w->show();
        w->raise();
    }
}
