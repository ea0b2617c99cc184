#pragma once

#include <QByteArray>
#include <QString>

// The digest of a level password as the settings keep it:
//   "pbkdf2-sha256$<iterations>$<salt>$<key>"
// with a random 16-byte salt and a 32-byte PBKDF2-HMAC-SHA256 key, both in
// Base64 without padding. The value names its own iteration count, so a stored password
// still matches after the calibrated count changes. Older versions stored
// the raw 20-byte SHA-1 digest of the UTF-8 password; such a value is still
// recognised (and should be replaced by the caller once it matched).
class PasswordDigest
{
public:
    enum class Kind { Invalid, Pbkdf2Sha256, LegacySha1 };

    // A fresh value for `password` with a new salt and the current count.
    static QByteArray make(const QString &password);
    static QByteArray make(const QString &password, const QByteArray &salt, int iterations);

    static Kind kind(const QByteArray &stored);
    // True when `password`, exactly as typed, is the one behind `stored`.
    // An invalid value matches nothing.
    static bool matches(const QString &password, const QByteArray &stored);

    // Same length and bytes, compared without stopping at the first difference.
    static bool equalInConstantTime(const QByteArray &a, const QByteArray &b);

    // Iterations for new values: measured once per run so that one
    // derivation takes about 100 ms, within fixed bounds.
    static int iterations();
    // Fixes the count for new values (tests); 0 measures again.
    static void pinIterations(int iterations);

    static constexpr int SaltBytes = 16;
    static constexpr int KeyBytes = 32;
    static constexpr int MinIterations = 50000;
    // Also the largest count a stored value may name, so that a damaged
    // settings file cannot stall the program.
    static constexpr int MaxIterations = 10000000;
};
