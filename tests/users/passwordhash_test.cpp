#include "users/passwordhash.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace quorvex {
namespace {

TEST(PasswordHash, OnlyThePasswordItselfVerifies)
{
    const QString password = QString::fromUtf8("Coração 1");
    const QByteArray stored = PasswordHash::hash(password);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.constData();
    EXPECT_FALSE(stored.contains(password.toUtf8()));
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_FALSE(PasswordHash::needsRehash(stored));
    EXPECT_TRUE(PasswordHash::verify(stored, password));
    for (const char* wrong : {"", "Coração", "coração 1", "Coração 1 ", "Coracao 1"})
        EXPECT_FALSE(PasswordHash::verify(stored, QString::fromUtf8(wrong))) << wrong;

    // A fresh salt every time: the same password never gives the same text.
    const QByteArray again = PasswordHash::hash(password);
    EXPECT_NE(again, stored);
    EXPECT_TRUE(PasswordHash::verify(again, password));
}

TEST(PasswordHash, MalformedValuesAcceptNothingAndAskForANewHash)
{
    const QByteArray good = PasswordHash::hash(QStringLiteral("senha"));
    for (const QByteArray& bad : {QByteArray(), QByteArray("senha"), QByteArray("$argon2id$"), good.left(40),
                                  good + QByteArray(200, 'x'), QByteArray("$argon2id\0x", 11)}) {
        EXPECT_FALSE(PasswordHash::verify(bad, QStringLiteral("senha"))) << bad.constData();
        EXPECT_TRUE(PasswordHash::needsRehash(bad)) << bad.constData();
    }
    QByteArray altered = good;
    altered[altered.size() - 2] = altered[altered.size() - 2] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(PasswordHash::verify(altered, QStringLiteral("senha")));
    EXPECT_FALSE(PasswordHash::isHash(QByteArray("0011:abcd")));
}

TEST(PasswordHash, AWeakerHashStillVerifiesButAsksForANewOne)
{
    ASSERT_GE(sodium_init(), 0);
    char weaker[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(weaker, "senha", 5, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
              0);
    EXPECT_TRUE(PasswordHash::verify(QByteArray(weaker), QStringLiteral("senha")));
    EXPECT_TRUE(PasswordHash::needsRehash(QByteArray(weaker)));
}

} // namespace
} // namespace quorvex
