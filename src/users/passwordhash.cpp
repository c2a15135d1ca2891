#include "users/passwordhash.h"

#include <sodium.h>

namespace quorvex {

namespace {

// Costs for a password typed at a window: tens to hundreds of milliseconds and 64 MiB.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool ready()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

// The stored text as libsodium reads it: NUL-terminated and shorter than its buffer.
bool wellFormed(const QByteArray& stored)
{
    return !stored.isEmpty() && stored.size() < qsizetype(crypto_pwhash_STRBYTES) && !stored.contains('\0');
}

} // namespace

QByteArray PasswordHash::hash(const QString& password)
{
    if (!ready())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), kOpsLimit,
                          kMemLimit) != 0)
        return {};
    return QByteArray(out);
}

bool PasswordHash::verify(const QByteArray& stored, const QString& password)
{
    if (!ready() || !wellFormed(stored))
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool PasswordHash::needsRehash(const QByteArray& stored)
{
    if (!ready() || !wellFormed(stored))
        return true;
    return crypto_pwhash_str_needs_rehash(stored.constData(), kOpsLimit, kMemLimit) != 0;
}

bool PasswordHash::isHash(const QByteArray& stored)
{
    return wellFormed(stored) && stored.startsWith(crypto_pwhash_STRPREFIX);
}

} // namespace quorvex
