/*
 * Checks halvune::HashPassword and VerifyPassword against each other and against fixed stored
 * texts. It covers the stored form "scheme$iterations$salt$hash", the accepted range of iteration
 * counts, and how verification treats right and wrong passwords. It also checks that every damaged
 * stored text is refused. Most tests use a low iteration count so they stay fast. The default
 * count is exercised once.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

#include "utils/PasswordHash.h"

namespace {

// A low iteration count keeps each hash cheap; StoredForm's pattern expects exactly this 1000 in
// the second field.
constexpr int kFast = 1000;

TEST(PasswordHash, StoredForm) {
    const QString stored = halvune::HashPassword(QStringLiteral("secret"), kFast);
    // Base64 of 16 bytes is 22 characters plus "==", and of 32 bytes is 43 characters plus "=", so
    // this fixes a 16-byte salt and a 32-byte hash.
    static const QRegularExpression form(
        QStringLiteral("^pbkdf2-sha256\\$1000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"));
    EXPECT_TRUE(form.match(stored).hasMatch()) << stored.toStdString();
    // After splitting, index 0 is the scheme, 1 the iteration count, 2 the salt and 3 the hash.
    const QStringList parts = stored.split(u'$');
    EXPECT_EQ(QByteArray::fromBase64(parts.at(2).toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts.at(3).toLatin1()).size(), 32);
    // A fresh salt each time.
    EXPECT_NE(halvune::HashPassword(QStringLiteral("secret"), kFast), stored);
}

// Known PBKDF2-HMAC-SHA256 results: the stored text really is that function over the UTF-8 bytes.
TEST(PasswordHash, VerifiesKnownVectors) {
    // Each stored text carries its own iteration count (1, 4096, 1000), so verification must use
    // the stored count rather than a default.
    EXPECT_TRUE(halvune::VerifyPassword(
        QStringLiteral("password"),
        QStringLiteral("pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=")));
    EXPECT_TRUE(halvune::VerifyPassword(
        QStringLiteral("password"),
        QStringLiteral("pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o=")));
    EXPECT_TRUE(halvune::VerifyPassword(
        QStringLiteral("管理员密码"),
        QStringLiteral(
            "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$IlZLzCwWvGtKvqr8UEb8FnhVHxHuIwhNNqRizwp3OLU=")));
    // The same stored text as the second vector, with one letter's case changed, must be refused.
    EXPECT_FALSE(halvune::VerifyPassword(
        QStringLiteral("Password"),
        QStringLiteral("pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o=")));
}

// One row of the table below: password is hashed, attempt is verified against that hash, and
// accepted is the expected outcome.
struct VerifyCase {
    QString password;
    QString attempt;
    bool accepted;
};

TEST(PasswordHash, RightAndWrongPasswords) {
    // 500 'x' followed by two CJK characters, 502 characters in all; longDiffersAtEnd changes only
    // the last one.
    const QString longPassword = QString(500, u'x') + QStringLiteral("口令");
    QString longDiffersAtEnd = longPassword;
    longDiffersAtEnd.back() = u'牌';
    const VerifyCase cases[] = {
        {QStringLiteral("secret"), QStringLiteral("secret"), true},
        {QStringLiteral("secret"), QStringLiteral("secreT"), false},
        {QStringLiteral("Secret"), QStringLiteral("secret"), false},
        {QStringLiteral("secret"), QStringLiteral("secret "), false},
        {QStringLiteral("secret"), QString(), false},
        {QString(), QString(), true},
        {QString(), QStringLiteral(" "), false},
        {QStringLiteral("密码"), QStringLiteral("密码"), true},
        {QStringLiteral("密码"), QStringLiteral("密碼"), false},
        // no length cut: the 11th character and the last of a long password both count
        {QStringLiteral("abcdefghijK"), QStringLiteral("abcdefghijk"), false},
        {QStringLiteral("管理员abcdefghij"), QStringLiteral("管理员abcdefghij"), true},
        {longPassword, longPassword, true},
        {longPassword, longDiffersAtEnd, false},
        {longPassword, longPassword.left(longPassword.size() - 1), false},
    };
    for (const VerifyCase& c : cases) {
        // Each row hashes afresh, so every case runs with its own random salt.
        const QString stored = halvune::HashPassword(c.password, kFast);
        EXPECT_EQ(halvune::VerifyPassword(c.attempt, stored), c.accepted)
            << c.password.toStdString() << " / " << c.attempt.toStdString();
    }
}

TEST(PasswordHash, DefaultIterationCount) {
    // The floor is checked at compile time, and the stored second field must then carry exactly
    // the default.
    static_assert(halvune::kDefaultIterations >= 100000);
    const QString stored = halvune::HashPassword(QStringLiteral("pw"));
    EXPECT_EQ(stored.section(u'$', 1, 1).toInt(), halvune::kDefaultIterations);
    EXPECT_TRUE(halvune::VerifyPassword(QStringLiteral("pw"), stored));
    EXPECT_FALSE(halvune::VerifyPassword(QStringLiteral("PW"), stored));
}

// Zero, negative, and one above ten million are all rejected by throwing rather than by producing
// a stored text.
TEST(PasswordHash, RefusesAbsurdIterationCounts) {
    EXPECT_THROW(halvune::HashPassword(QStringLiteral("x"), 0), std::invalid_argument);
    EXPECT_THROW(halvune::HashPassword(QStringLiteral("x"), -5), std::invalid_argument);
    EXPECT_THROW(halvune::HashPassword(QStringLiteral("x"), 10'000'001), std::invalid_argument);
}

TEST(PasswordHash, MalformedStoredTextIsRefused) {
    const QString good = halvune::HashPassword(QStringLiteral("pw"), kFast);
    const QStringList p = good.split(u'$');
    // Copies the good stored text with one $-separated field replaced, so each malformed case
    // differs from a valid one in a single place.
    auto with = [&](int index, const QString& value) {
        QStringList parts = p;
        parts[index] = value;
        return parts.join(u'$');
    };
    // The unmodified text must verify first, so each refusal below comes from the change made and
    // not from a broken baseline.
    ASSERT_TRUE(halvune::VerifyPassword(QStringLiteral("pw"), good));
    // These cover a missing or extra field, surrounding characters, another or differently cased
    // scheme, and iteration counts that are not plain decimals or are out of range or overflow.
    // They also cover a salt that is empty or not base64, and a hash that is empty, cut short, 31
    // or 33 bytes long, or not base64.
    const QString malformed[] = {
        QString(),
        QStringLiteral("pw"),
        QStringLiteral("pbkdf2-sha256"),
        QStringLiteral("pbkdf2-sha256$$$"),
        QStringLiteral("1#2#3#4#5#6#7#8#9#10#11#12#13#14#15"),  // an old reversible encoding
        good + QStringLiteral("$"),
        good + QStringLiteral("\n"),
        QStringLiteral(" ") + good,
        p.mid(0, 3).join(u'$'),
        with(0, QStringLiteral("pbkdf2-sha1")),
        with(0, QStringLiteral("PBKDF2-SHA256")),
        with(1, QStringLiteral("0")),
        with(1, QStringLiteral("-1000")),
        with(1, QStringLiteral("+1000")),
        with(1, QStringLiteral("01000")),
        with(1, QStringLiteral("1e3")),
        with(1, QStringLiteral(" 1000")),
        with(1, QStringLiteral("10000001")),
        with(1, QStringLiteral("99999999999999999999")),
        with(2, QString()),
        with(2, QStringLiteral("!!!!")),
        with(2, QStringLiteral("盐盐")),
        with(3, QString()),
        with(3, p.at(3).left(40)),  // hash cut short
        with(3, QString::fromLatin1(QByteArray(31, 'a').toBase64())),
        with(3, QString::fromLatin1(QByteArray(33, 'a').toBase64())),
        with(3, p.at(3).left(42) + QStringLiteral("*=")),  // not base64
    };
    for (const QString& stored : malformed) {
        EXPECT_FALSE(halvune::VerifyPassword(QStringLiteral("pw"), stored)) << stored.toStdString();
        // An empty attempt is tried too, since an empty password is one that hashes and verifies
        // normally.
        EXPECT_FALSE(halvune::VerifyPassword(QString(), stored)) << stored.toStdString();
    }
}

}  // namespace
