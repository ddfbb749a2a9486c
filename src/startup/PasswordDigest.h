#pragma once

#include <QString>

// How passwords are kept in UUsers.Password. MakePasswordDigest gives the stored form of a new
// password: a PBKDF2 digest (HMAC-SHA-256) of its UTF-8 bytes under a random salt of its own,
// written as "pbkdf2-sha256$<iterations>$<salt>$<digest>" (salt and digest in base 64), so that
// equal passwords are stored differently and every guess costs the iterations. VerifyPassword
// compares a typed password with a stored form, exactly (case counts): the PBKDF2 form, or the
// SHA-1 form earlier copies of the program stored (Sha1Hex), which it reports as outdated so
// that the caller replaces it. An empty stored form matches only an empty password.

inline constexpr int PasswordIterations = 100000;

QString MakePasswordDigest(const QString& password);

struct PasswordMatch {
    bool accepted = false;
    bool outdated = false; // accepted against a form the program no longer stores
};
PasswordMatch VerifyPassword(const QString& password, const QString& stored);

// The older stored form of a password: the SHA-1 digest of the text's bytes as five groups of eight
// lower-case hexadecimal digits separated by blanks. A character of the Western code page gives
// its single byte there; any other character gives the byte 0x81 (which no Western character
// has) and then its UTF-8 bytes, so different passwords give different bytes. The buffer is
// sized 64 * ((L + 9) / 64 + 1) bytes, which for texts of 64k + 55 characters is one block more
// than standard padding; stored digests depend on that, so it is kept.
QString Sha1Hex(const QString& text);
