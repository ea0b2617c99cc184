#pragma once

#include "LevelPasswords.h"
#include "PasswordDigest.h"
#include "PreferencesTestSupport.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QSettings>
#include <QStringList>
#include <QTest>

// What the tests of the level passwords, their dialogs and the Security page
// share.
namespace LevelPasswordTestSupport {

// An empty settings store and fast checks: a low PBKDF2 count instead of the
// measured one, and no pause after a refused password.
inline void freshStore()
{
    PreferencesTestSupport::clearSettings();
    PasswordDigest::pinIterations(1000);
    LevelPasswords::setRefusalDelay(0);
}

// A pause after a refusal far longer than any test runs: it lasts until the
// test shortens it (LevelPasswords::setRefusalDelay), however slow the
// machine is.
constexpr int kHeldPauseMs = 60 * 60 * 1000;

// The unsalted SHA-1 form older versions stored.
inline QByteArray sha1(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
}

inline void storeLegacy(int level, const QString &password)
{
    QSettings().setValue(LevelPasswords::key(level), sha1(password));
}

inline QByteArray stored(int level)
{
    return QSettings().value(LevelPasswords::key(level)).toByteArray();
}

// Sets "level=password" entries.
inline void storePasswords(const QStringList &entries)
{
    for (const QString &entry : entries) {
        const int split = entry.indexOf(QLatin1Char('='));
        LevelPasswords::setPassword(entry.left(split).toInt(), entry.mid(split + 1));
    }
}

// Both password dialogs: window-modal, 450 pixels wide, of fixed height.
inline void verifyFixedShape(const QDialog &dialog, const QString &title)
{
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QCOMPARE(dialog.minimumWidth(), 450);
    QCOMPARE(dialog.maximumWidth(), 450);
    QCOMPARE(dialog.minimumHeight(), dialog.maximumHeight());
}

}
