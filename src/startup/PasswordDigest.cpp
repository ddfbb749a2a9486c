/*
 * Turns passwords into stored forms and checks typed passwords against them. MakePasswordDigest
 * salts a password and runs PBKDF2 through derive. VerifyPassword splits a stored form on $; for
 * the PBKDF2 form it derives again with the stored salt and iteration count and compares the
 * result with sameBytes, and for any other form it compares Sha1Hex of the password. Sha1Hex is a
 * self-contained SHA-1 over messageBytes, which maps characters to bytes the way the older stored
 * digests were made, so a library hash over UTF-8 would give other digests for such text.
 */
#include "PasswordDigest.h"

#include "platform/Vb.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>
#include <QtNetwork/QPasswordDigestor>
#include <cstdint>
#include <vector>

namespace {
// Called only with n of 1, 5 and 30; n = 0 would shift by 32, which C++ leaves undefined.
inline uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// The byte no character of the Western code page has; it leads the bytes of every other
// character, so no password gives the bytes of another.
constexpr char kOtherCharacter = char(0x81);

// For code 0x3B1 the two-byte branch writes 0xC0 | 14 = 0xCE and then 0x80 | 0x31 = 0xB1.
void appendUtf8(QByteArray& out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The message: a character of the Western code page is its one byte there (the stored digests
// were made so); any other character is its UTF-8 bytes after the byte 0x81. A lone surrogate
// is taken by its own value.
QByteArray messageBytes(const QString& text)
{
    QByteArray out;
    // The usual size is one byte per character; characters outside the Western code page make the
    // result longer.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        uint32_t code = c.unicode();
        // A valid surrogate pair becomes one code point of 0x10000 or more, which takes the
        // four-byte form, and both units are used up.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(++i));
        } else {
            const QByteArray western = vb::ToCp1252(QString(c));
            // When ToCp1252 gives ? for any character other than ? itself, the character is taken
            // to have no Western byte and goes to the marked UTF-8 path.
            if (western != "?" || c == QLatin1Char('?')) {
                out += western;
                continue;
            }
        }
        out += kOtherCharacter;
        appendUtf8(out, code);
    }
    return out;
}

} // namespace

QString Sha1Hex(const QString& text)
{
    const QByteArray message = messageBytes(text);
    const int64_t length = message.size();
    const uint32_t bits = uint32_t(8 * length);
    // For 3 bytes the size is 64 * (12 / 64 + 1) = 64: the message, then 0x80, then zeros, then
    // the bit count 24 in the last four bytes, most significant byte first.
    const int64_t size = 64 * ((length + 9) / 64 + 1);

    std::vector<uint8_t> buffer(size_t(size), 0);
    for (int64_t i = 0; i < length; ++i) buffer[size_t(i)] = uint8_t(message.at(qsizetype(i)));
    buffer[size_t(length)] = 0x80;
    // Only the low 32 bits of the bit count are written, and the four bytes before them stay zero.
    buffer[size_t(size - 4)] = uint8_t(bits >> 24);
    buffer[size_t(size - 3)] = uint8_t(bits >> 16);
    buffer[size_t(size - 2)] = uint8_t(bits >> 8);
    buffer[size_t(size - 1)] = uint8_t(bits);

    uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    for (int64_t block = 0; block < size; block += 64) {
        uint32_t w[80];
        for (int t = 0; t < 16; ++t) {
            const uint8_t* p = &buffer[size_t(block + 4 * t)];
            // Each 64-byte block is read as sixteen big-endian words, which the next loop widens
            // to eighty.
            w[t] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
        }
        for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        // The eighty rounds fall into four groups of twenty, and each group has its own mixing
        // function and constant.
        for (int t = 0; t < 80; ++t) {
            uint32_t f, k;
            if (t < 20) { f = (b & c) | (~b & d); k = 0x5A827999u; }
            else if (t < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1u; }
            else if (t < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDCu; }
            else { f = b ^ c ^ d; k = 0xCA62C1D6u; }
            uint32_t temp = rotl(a, 5) + f + e + w[t] + k;
            e = d; d = c; c = rotl(b, 30); b = a; a = temp;
        }
        // The block's result is added into the running state, so each block depends on all the
        // blocks before it.
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
    }
    QStringList groups;
    // Each word is padded to eight hexadecimal digits, so 0xABCD gives 0000abcd.
    for (uint32_t v : h) groups << QStringLiteral("%1").arg(v, 8, 16, QChar('0'));
    return groups.join(' ').toLower();
}

namespace {

constexpr char kPbkdf2[] = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
// A stored form asking for more work than this is not one the program wrote.
constexpr int kMostIterations = 10 * PasswordIterations;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    // Unlike Sha1Hex, PBKDF2 is given the password's plain UTF-8 bytes.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kDigestBytes);
}

// Equal byte strings, compared in a time that does not depend on where they differ.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // A length difference returns at once; only the byte comparison runs without early exits.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString MakePasswordDigest(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The sixteen salt bytes are filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / int(sizeof(quint32)));
    // The base 64 alphabet has no $, so VerifyPassword can split these four parts apart again.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kPbkdf2))
        .arg(PasswordIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(password, salt, PasswordIterations).toBase64()));
}

PasswordMatch VerifyPassword(const QString& password, const QString& stored)
{
    PasswordMatch m;
    // Nothing is hashed here: an empty stored form accepts only an empty password and never
    // reports it as outdated.
    if (stored.isEmpty()) {
        m.accepted = password.isEmpty();
        return m;
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() == 4 && parts[0] == QLatin1String(kPbkdf2)) {
        bool number = false;
        const int iterations = parts[1].toInt(&number);
        const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const auto digest = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Any malformed part rejects the password: a count that is not a number or lies outside 1
        // to 1,000,000, bad base 64, an empty salt, or a digest that is not 32 bytes long.
        if (!number || iterations < 1 || iterations > kMostIterations || !salt || !digest || salt.decoded.isEmpty()
            || digest.decoded.size() != kDigestBytes)
            return m;
        m.accepted = sameBytes(derive(password, salt.decoded, iterations), digest.decoded);
        // A correct password stored with, say, 50000 iterations counts as outdated, so the caller
        // stores it again with 100000.
        m.outdated = m.accepted && iterations != PasswordIterations;
        return m;
    }
    // Any other stored form, including other $-separated ones, is compared with the SHA-1 text
    // exactly, so an upper-case hexadecimal form never matches; every match here is outdated.
    m.accepted = Sha1Hex(password) == stored;
    m.outdated = m.accepted;
    return m;
}
