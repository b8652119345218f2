#pragma once

#include <QString>

// Password hashes as T_User.F_Pwd holds them:
//   pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>
// PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes (whole, case-sensitive), a random 16-byte salt and a
// 32-byte hash. The iteration count travels with each hash, so hashes made with another count still verify.
namespace halvune {

constexpr int kDefaultIterations = 120000;  // at least 100,000

// Throws std::invalid_argument for an iteration count outside 1..10,000,000 and std::runtime_error when
// no random salt can be had.
QString HashPassword(const QString& password, int iterations = kDefaultIterations);

// True when stored is a hash of password. Compares in constant time; false, never an exception, for a
// malformed stored text, including one whose iteration count exceeds 10,000,000.
bool VerifyPassword(const QString& password, const QString& stored);

}  // namespace halvune
