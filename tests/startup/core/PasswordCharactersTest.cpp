#include "DataFileFixture.h"

#include "platform/Db.h"
#include "startup/LoginCheck.h"
#include "startup/PasswordDigest.h"

#include <QCryptographicHash>

// Passwords with characters beyond the Western code page: each digests to its own value, while
// every Western password keeps the digest already stored for it.
using PasswordCharactersTest = DataFileFixture;

TEST_F(PasswordCharactersTest, WesternPasswordsKeepTheirDigests)
{
    EXPECT_EQ(Sha1Hex("abc"), "a9993e36 4706816a ba3e2571 7850c26c 9cd0d89d");
    EXPECT_EQ(Sha1Hex(QString(55, 'x')), "a15d8c40 2490383b 77a36f80 a85b1bc0 3bbf68b0");
    // One byte per character, the Western code page's (é E9, € 80, Ž 8E, ÿ FF).
    const QByteArray bytes("caf\xE9 \x80 \x8E \xFF");
    QString hex = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    for (int i : {32, 24, 16, 8}) hex.insert(i, ' ');
    EXPECT_EQ(Sha1Hex(QString::fromUtf8("café € Ž ÿ")), hex);
}

TEST_F(PasswordCharactersTest, OtherCharactersGiveDigestsOfTheirOwn)
{
    const QList<std::pair<const char*, const char*>> mustDiffer = {
        {"密码Ωx", "???x"}, {"日本Δx", "???x"}, {"密码Ωx", "日本Δx"}, {"Ω", "?"},
        {"Ω", "Î©"},         // the UTF-8 bytes of Ω read in the Western code page
        {"密", "å¯†"},       // likewise for 密
        {"Ωx", "ωx"},        {"😀", "??"}, {"😀", "😁"}, {"ΩΩ", "Ω"},
    };
    for (const auto& [a, b] : mustDiffer)
        EXPECT_NE(Sha1Hex(QString::fromUtf8(a)), Sha1Hex(QString::fromUtf8(b))) << a << " / " << b;

    // At the login, such a password lets in only itself.
    Db::exec(db(), "INSERT INTO UUsers (Username, Password, AccessLevel) VALUES ('Chen', ?, 5)",
             {Sha1Hex(QString::fromUtf8("密码Ωx"))});
    EXPECT_TRUE(LoginCheck::CheckLogin(db(), "Chen", QString::fromUtf8("密码Ωx")).ok);
    for (const char* other : {"???x", "日本Δx", "密码ωx", "密码Ω", ""})
        EXPECT_FALSE(LoginCheck::CheckLogin(db(), "Chen", QString::fromUtf8(other)).ok) << other;
}
