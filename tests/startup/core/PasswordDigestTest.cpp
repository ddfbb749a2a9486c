/*
 * Tests three password functions. Sha1Hex gives a SHA-1 of the text as five space-separated groups
 * of eight lowercase hex digits. MakePasswordDigest gives a salted "pbkdf2-sha256$count$salt$key"
 * string. VerifyPassword checks typed text against either stored form and reports whether the
 * stored form should be rewritten. Sha1Hex is compared with Qt's own SHA-1, formatted by a local
 * helper. It matches at every tested length except those of 64k + 55 characters, where it gives
 * fixed values of its own.
 */
#include "startup/PasswordDigest.h"

#include <QCryptographicHash>
#include <QtNetwork/QPasswordDigestor>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Reference digest: hashes the raw bytes with Qt's SHA-1 and formats them the way Sha1Hex does, so
// the two can be compared as strings.
QString standardSha1(const QByteArray& bytes)
{
    QString hex = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    QStringList groups;
    // i takes 0, 8, 16, 24 and 32, giving five groups of eight from the 40 hex digits. Joined with
    // four spaces, that makes the 44 characters the shape test expects.
    for (int i = 0; i < 40; i += 8) groups << hex.mid(i, 8);
    return groups.join(' ');
}
} // namespace

TEST(PasswordDigest, KnownDigests)
{
    EXPECT_EQ(Sha1Hex("abc"), "a9993e36 4706816a ba3e2571 7850c26c 9cd0d89d");
    EXPECT_EQ(Sha1Hex(""), "da39a3ee 5e6b4b0d 3255bfef 95601890 afd80709");
    // Sha1Hex does not fold case, so texts that differ only in case give different digests.
    EXPECT_NE(Sha1Hex("Abc"), Sha1Hex("abc"));
}

TEST(PasswordDigest, StandardExceptForLengths64kPlus55)
{
    // The lengths sit either side of 55 and 119 (54, 56, 118, 120) and on the 64-byte block edges.
    // Each of these must still equal the standard digest.
    for (int length : {1, 54, 56, 63, 64, 65, 118, 120, 200}) {
        QByteArray text(length, 'x');
        // The text is all 'x', so Latin-1 turns each character into one byte and both sides hash
        // the same bytes. The length is streamed so a failure names it.
        EXPECT_EQ(Sha1Hex(QString::fromLatin1(text)), standardSha1(text)) << length;
    }
    // Texts of 64k + 55 characters carry one extra block (values from an independent
    // implementation of the same buffer rule).
    EXPECT_EQ(Sha1Hex(QString(55, 'x')), "a15d8c40 2490383b 77a36f80 a85b1bc0 3bbf68b0");
    EXPECT_EQ(Sha1Hex(QString(119, 'x')), "5d96b26b ea340299 b260c44f c5024abc c54fb012");
    // Shows that length 55 really departs from the standard digest, rather than the fixed value
    // happening to equal it.
    EXPECT_NE(Sha1Hex(QString(55, 'x')), standardSha1(QByteArray(55, 'x')));
}

TEST(PasswordDigest, ShapeAndSingleByteCharacters)
{
    for (const QString& s : {QString("pw"), QString::fromUtf8("café"), QString(300, 'z')}) {
        const QString d = Sha1Hex(s);
        ASSERT_EQ(d.size(), 44);
        // The spaces fall after each group of eight plus the spaces before it: 8, 8+1+8 = 17, 26
        // and 35.
        for (int i : {8, 17, 26, 35}) EXPECT_EQ(d[i], ' ');
        // Only lowercase hex digits and spaces are allowed. This ties to the case below where an
        // uppercased stored digest is refused.
        EXPECT_TRUE(QRegularExpression("^[0-9a-f ]+$").match(d).hasMatch());
    }
    // One byte per character in the Western code page.
    EXPECT_EQ(Sha1Hex(QString::fromUtf8("café")), standardSha1(QByteArray("caf\xE9")));
}

// The stored form of a new password: salted, so equal passwords are stored apart; checked
// exactly; the older SHA-1 form still accepted once and reported for replacing.
TEST(PasswordDigest, NewPasswordsAreSaltedAndOlderDigestsAcceptedForReplacing)
{
    const QString first = MakePasswordDigest("Secret 1");
    const QString second = MakePasswordDigest("Secret 1");
    // Two digests of the same password differ, so each call must draw a fresh salt.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(PasswordIterations))) << first.toStdString();
    // 255 is the width of the password column that the storage test checks after its upgrade.
    EXPECT_LE(first.size(), 255);
    // Each case gives the typed text, the stored value, and the expected accepted and outdated
    // flags. A null stored value accepts only empty typed text and is not outdated. An uppercased
    // SHA-1 form is refused. The malformed salted forms are all refused: a wrong key, a huge or
    // negative count, a non-base64 salt, and a missing salt and key.
    struct Case {
        const char* typed;
        QString stored;
        bool accepted, outdated;
    } cases[] = {
        {"Secret 1", first, true, false},
        {"Secret 1", second, true, false},
        {"secret 1", first, false, false},
        {"Secret 1 ", first, false, false},
        {"", first, false, false},
        {"pw", Sha1Hex("pw"), true, true},
        {"PW", Sha1Hex("pw"), false, false},
        {"pw", Sha1Hex("pw").toUpper(), false, false},
        {"", QString(), true, false},
        {"x", QString(), false, false},
        {"", Sha1Hex(""), true, true},
        // Forms the program never writes are matched by nothing.
        {"Secret 1", first.section('$', 0, 2) + "$AAAA", false, false},
        {"Secret 1", "pbkdf2-sha256$2000000000$" + first.section('$', 2), false, false},
        {"Secret 1", "pbkdf2-sha256$-5$" + first.section('$', 2), false, false},
        {"Secret 1", "pbkdf2-sha256$100000$!!$" + first.section('$', 3), false, false},
        {"Secret 1", "pbkdf2-sha256$100000$", false, false},
    };
    for (const Case& c : cases) {
        // The trace names the typed and stored values of the case that fails.
        SCOPED_TRACE(std::string(c.typed) + " / " + c.stored.toStdString());
        const PasswordMatch m = VerifyPassword(QString::fromUtf8(c.typed), c.stored);
        EXPECT_EQ(m.accepted, c.accepted);
        EXPECT_EQ(m.outdated, c.outdated);
    }
    // A digest of another iteration count is accepted and renewed.
    const QString slow = "pbkdf2-sha256$1000$" + first.section('$', 2, 2) + "$" +
                         QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "pw",
                                                                                 QByteArray::fromBase64(first.section('$', 2, 2).toLatin1()),
                                                                                 1000, 32)
                                                 .toBase64());
    // The key is built with Qt's PBKDF2 using the same salt as first, 1000 rounds and 32 bytes. It
    // is accepted because the key matches, and reported outdated because 1000 is not
    // PasswordIterations.
    EXPECT_TRUE(VerifyPassword("pw", slow).accepted);
    EXPECT_TRUE(VerifyPassword("pw", slow).outdated);
    // A password with characters outside the Western code page verifies, and changing its last
    // character makes it refused.
    const QString unicode = MakePasswordDigest(QString::fromUtf8("密码Ωx"));
    EXPECT_TRUE(VerifyPassword(QString::fromUtf8("密码Ωx"), unicode).accepted);
    EXPECT_FALSE(VerifyPassword(QString::fromUtf8("密码Ωy"), unicode).accepted);
}
