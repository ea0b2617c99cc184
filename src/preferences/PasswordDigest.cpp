/*
 * Makes, recognises and checks password digests. New values combine a fresh random salt with an
 * iteration count that is measured on first use and then kept in a global for the rest of the run.
 * Checking parses the stored text, derives a key from the typed password with the salt and count
 * found there, and compares the two keys. A value of exactly 20 bytes takes a separate SHA-1 path
 * and is never parsed.
 */
#include "PasswordDigest.h"

#include "Logging.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <algorithm>

namespace {

const QByteArray kPrefix = QByteArrayLiteral("pbkdf2-sha256");
const int kLegacyBytes = 20;
const qint64 kTargetNanoseconds = 100 * 1000 * 1000;

// Zero means "not set" in both counters; a pinned count takes precedence over a measured one.
int g_pinnedIterations = 0;
int g_measuredIterations = 0;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              PasswordDigest::KeyBytes);
}

QByteArray freshSalt()
{
    // 16 bytes make four 32-bit words, the unit in which the system generator fills a range.
    quint32 words[PasswordDigest::SaltBytes / sizeof(quint32)];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof(words));
}

// Times one trial derivation and scales it to the target. If 20000 iterations take 30 ms, 100 ms
// would allow 66666, which is rounded down to 66000. The clamp then keeps very slow or very fast
// machines within the bounds.
int measureIterations()
{
    const int probe = 20000;
    QElapsedTimer timer;
    timer.start();
    derive(QStringLiteral("calibration"), freshSalt(), probe);
    // At least 1, because the next step divides by it.
    const qint64 elapsed = std::max<qint64>(timer.nsecsElapsed(), 1);
    // The product is about 2 * 10^12, too large for a 32-bit int, hence the 64-bit arithmetic.
    const qint64 scaled = qint64(probe) * kTargetNanoseconds / elapsed;
    // Whole thousands: the figure is an estimate anyway.
    const qint64 rounded = scaled / 1000 * 1000;
    return int(std::clamp<qint64>(rounded, PasswordDigest::MinIterations, PasswordDigest::MaxIterations));
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool decode(const QByteArray &text, QByteArray *out)
{
    // Without the abort option, Qt would skip invalid characters and a damaged value could still
    // decode to something.
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    *out = result.decoded;
    return result.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
}

bool parse(const QByteArray &stored, Parsed *out)
{
    // '$' is not in the Base64 alphabet, so a well-formed value splits into exactly four parts.
    const QList<QByteArray> parts = stored.split('$');
    if (parts.size() != 4 || parts.at(0) != kPrefix)
        return false;
    bool ok = false;
    const qlonglong iterations = parts.at(1).toLongLong(&ok);
    // MinIterations is not applied here: it bounds only measured counts, and a value made with a
    // smaller explicit or pinned count must still match.
    if (!ok || iterations < 1 || iterations > PasswordDigest::MaxIterations)
        return false;
    out->iterations = int(iterations);
    return decode(parts.at(2), &out->salt) && !out->salt.isEmpty() && decode(parts.at(3), &out->key)
        && out->key.size() == PasswordDigest::KeyBytes;
}

} // namespace

QByteArray PasswordDigest::make(const QString &password)
{
    return make(password, freshSalt(), iterations());
}

QByteArray PasswordDigest::make(const QString &password, const QByteArray &salt, int iterations)
{
    // No padding: the settings file would put the value in quotes for it.
    const auto base64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;
    return kPrefix + '$' + QByteArray::number(iterations) + '$' + salt.toBase64(base64) + '$'
        + derive(password, salt, iterations).toBase64(base64);
}

PasswordDigest::Kind PasswordDigest::kind(const QByteArray &stored)
{
    // A value of our own form is far longer than 20 bytes.
    if (stored.size() == kLegacyBytes)
        return Kind::LegacySha1;
    Parsed parsed;
    return parse(stored, &parsed) ? Kind::Pbkdf2Sha256 : Kind::Invalid;
}

bool PasswordDigest::matches(const QString &password, const QByteArray &stored)
{
    if (stored.size() == kLegacyBytes)
        return equalInConstantTime(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1), stored);
    Parsed parsed;
    if (!parse(stored, &parsed))
        return false;
    // Uses the count from the stored value, not iterations(), so checking never triggers a
    // measurement.
    return equalInConstantTime(derive(password, parsed.salt, parsed.iterations), parsed.key);
}

bool PasswordDigest::equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Keys that were parsed have a fixed length, so this early return tells nothing about their
    // content.
    if (a.size() != b.size())
        return false;
    // volatile keeps the compiler from ending the loop at the first difference.
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = difference | (uchar(a.at(i)) ^ uchar(b.at(i)));
    return difference == 0;
}

int PasswordDigest::iterations()
{
    if (g_pinnedIterations > 0)
        return g_pinnedIterations;
    if (g_measuredIterations == 0) {
        g_measuredIterations = measureIterations();
        qCDebug(lcPreferences) << "Level passwords use" << g_measuredIterations << "PBKDF2 iterations";
    }
    return g_measuredIterations;
}

void PasswordDigest::pinIterations(int iterations)
{
    g_pinnedIterations = std::max(iterations, 0);
    // Unpinning also drops the measured count, so the next call to iterations() measures again.
    if (iterations <= 0)
        g_measuredIterations = 0;
}
