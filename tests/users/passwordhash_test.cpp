/*
 * Checks PasswordHash against libsodium's Argon2 string format. New hashes are salted argon2id
 * strings that verify only the exact password. Malformed, truncated or padded values verify
 * nothing and ask for a rehash. Hashes made directly with libsodium at lower costs, or with
 * argon2i, still verify but are flagged for rehashing. The parameterized suite shifts the passes
 * and memory from passwordCost() and expects a rehash request exactly when either one is below the
 * current cost.
 */
#include "users/passwordcost.h"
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
    // Each wrong text differs from the password in one way only: empty, a missing suffix, a
    // lowercase letter, a trailing blank, or an unaccented letter. None of them may verify.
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
    // The cases are: empty, plain text, the bare prefix, a hash cut to 40 bytes, a hash with 200
    // extra bytes, and the prefix followed by an embedded NUL. The length 11 keeps the NUL and the
    // trailing byte inside the array.
    for (const QByteArray& bad : {QByteArray(), QByteArray("senha"), QByteArray("$argon2id$"), good.left(40),
                                  good + QByteArray(200, 'x'), QByteArray("$argon2id\0x", 11)}) {
        EXPECT_FALSE(PasswordHash::verify(bad, QStringLiteral("senha"))) << bad.constData();
        EXPECT_TRUE(PasswordHash::needsRehash(bad)) << bad.constData();
    }
    QByteArray altered = good;
    // Swaps one character near the end of the encoded hash for another base64 letter, so the
    // string keeps its shape and only the digest differs.
    altered[altered.size() - 2] = altered[altered.size() - 2] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(PasswordHash::verify(altered, QStringLiteral("senha")));
    EXPECT_FALSE(PasswordHash::isHash(QByteArray("0011:abcd")));
}

TEST(PasswordHash, AWeakerHashStillVerifiesButAsksForANewOne)
{
    ASSERT_GE(sodium_init(), 0);
    char weaker[crypto_pwhash_STRBYTES];
    // 5 is the byte length of "senha". The minimum passes and memory make this hash weaker than
    // one made by PasswordHash::hash.
    ASSERT_EQ(crypto_pwhash_str(weaker, "senha", 5, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
              0);
    EXPECT_TRUE(PasswordHash::verify(QByteArray(weaker), QStringLiteral("senha")));
    EXPECT_TRUE(PasswordHash::needsRehash(QByteArray(weaker)));
}

// A stored hash at other costs than a new hash's, in passes and memory relative to them.
struct StoredCosts
{
    const char* name;
    int passes;    // added to the cost's passes
    double memory; // times the cost's memory
    bool needsRehash;
};

void PrintTo(const StoredCosts& c, std::ostream* os)
{
    *os << c.name;
}

class PasswordHashCosts : public testing::TestWithParam<StoredCosts>
{};

TEST_P(PasswordHashCosts, OnlyAHashWeakerThanTodaysAsksForANewOne)
{
    ASSERT_GE(sodium_init(), 0);
    const PasswordCost cost = passwordCost();
    // The tests' cost leaves room below it in both passes and memory.
    ASSERT_GT(cost.opsLimit, crypto_pwhash_OPSLIMIT_MIN);
    // Twice the minimum memory is needed so that the 0.5 memory factor below still yields at least
    // the library's minimum.
    ASSERT_GE(cost.memLimit, 2 * crypto_pwhash_MEMLIMIT_MIN);
    const StoredCosts& c = GetParam();
    char stored[crypto_pwhash_STRBYTES];
    ASSERT_EQ(
        crypto_pwhash_str(stored, "senha", 5, cost.opsLimit + c.passes, size_t(cost.memLimit * c.memory)), 0);
    EXPECT_TRUE(PasswordHash::verify(QByteArray(stored), QStringLiteral("senha"))) << stored;
    EXPECT_EQ(PasswordHash::needsRehash(QByteArray(stored)), c.needsRehash) << stored;
}

INSTANTIATE_TEST_SUITE_P(
    Costs, PasswordHashCosts,
    testing::Values(StoredCosts{"Same", 0, 1, false}, StoredCosts{"MorePasses", 1, 1, false},
                    StoredCosts{"MoreMemory", 0, 2, false}, StoredCosts{"MoreOfBoth", 1, 2, false},
                    StoredCosts{"FewerPasses", -1, 1, true}, StoredCosts{"LessMemory", 0, 0.5, true},
                    StoredCosts{"FewerPassesMoreMemory", -1, 2, true},
                    StoredCosts{"MorePassesLessMemory", 1, 0.5, true}),
    [](const testing::TestParamInfo<StoredCosts>& info) { return info.param.name; });

TEST(PasswordHash, AnArgon2iHashAsksForAnArgon2idOne)
{
    ASSERT_GE(sodium_init(), 0);
    char older[crypto_pwhash_STRBYTES];
    // argon2i at its minimum passes but with double the current memory, so the algorithm alone has
    // to trigger the rehash.
    ASSERT_EQ(crypto_pwhash_argon2i_str(older, "senha", 5, crypto_pwhash_argon2i_OPSLIMIT_MIN,
                                        passwordCost().memLimit * 2),
              0);
    EXPECT_TRUE(PasswordHash::verify(QByteArray(older), QStringLiteral("senha")));
    EXPECT_TRUE(PasswordHash::needsRehash(QByteArray(older)));
}

} // namespace
} // namespace quorvex
