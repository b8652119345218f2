/*
 * Makes and checks salted PBKDF2-HMAC-SHA256 password hashes stored as one text of four fields.
 * HashPassword draws a fresh salt, derives the hash through Derive and joins scheme, count, salt
 * and hash with '$'. VerifyPassword splits that text, checks each field with ParseIterations and
 * DecodeBase64, derives again with the stored count and salt, and compares in constant time.
 */
#include "utils/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace halvune {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored text asking for more is refused, so a crafted row cannot stall the login.
constexpr int kMaxIterations = 10'000'000;

// Returns nullopt when OpenSSL reports failure, rather than handing back the zero-filled buffer.
std::optional<QByteArray> Derive(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        return std::nullopt;
    }
    return out;
}

std::optional<QByteArray> DecodeBase64(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0x7F) return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// Digits only, no sign or leading zero, 1..kMaxIterations.
std::optional<int> ParseIterations(const QString& text) {
    // The 8-digit cap keeps value at most 99,999,999, so the loop cannot overflow int before the
    // kMaxIterations check; "0120000" is refused for its leading zero.
    if (text.isEmpty() || text.size() > 8 || text.at(0) == u'0') return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > kMaxIterations) return std::nullopt;
    return value;
}

}  // namespace

QString HashPassword(const QString& password, int iterations) {
    if (iterations < 1 || iterations > kMaxIterations)
        throw std::invalid_argument("iteration count out of range");
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        throw std::runtime_error("no random bytes for a password salt");
    }
    const auto hash = Derive(password, salt, iterations);
    if (!hash) throw std::runtime_error("password hashing failed");
    return kScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(hash->toBase64());
}

bool VerifyPassword(const QString& password, const QString& stored) {
    try {
        const QStringList parts = stored.split(u'$');
        // The split has no limit, so a stray '$' in any field gives more than four parts and the
        // text is refused.
        if (parts.size() != 4 || parts.at(0) != kScheme) return false;
        const auto iterations = ParseIterations(parts.at(1));
        const auto salt = DecodeBase64(parts.at(2));
        const auto expected = DecodeBase64(parts.at(3));
        // An empty salt is refused, and the stored hash must be exactly 32 bytes so that the
        // fixed-length CRYPTO_memcmp below never reads past it.
        if (!iterations || !salt || salt->isEmpty() || !expected || expected->size() != kHashBytes)
            return false;
        const auto actual = Derive(password, *salt, *iterations);
        return actual && CRYPTO_memcmp(actual->constData(), expected->constData(), kHashBytes) == 0;
    } catch (...) {
        return false;
    }
}

}  // namespace halvune
