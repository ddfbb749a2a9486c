#pragma once

#include <QString>

// The stored form of a password: the SHA-1 digest of the text's bytes as five groups of eight
// lower-case hexadecimal digits separated by blanks. A character of the Western code page gives
// its single byte there; any other character gives the byte 0x81 (which no Western character
// has) and then its UTF-8 bytes, so different passwords give different bytes. The buffer is
// sized 64 * ((L + 9) / 64 + 1) bytes, which for texts of 64k + 55 characters is one block more
// than standard padding; stored digests depend on that, so it is kept.
QString Sha1Hex(const QString& text);
