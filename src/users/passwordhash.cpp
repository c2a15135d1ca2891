#include "users/passwordhash.h"

#include "users/passwordcost.h"

#include <QList>

#include <cstdint>
#include <optional>
#include <sodium.h>

namespace quorvex {

namespace {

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

// The passes and the memory in KiB of a well-formed Argon2id hash of the current version
// ("$argon2id$v=19$m=65536,t=2,p=1$salt$hash"); nothing for any other text.
struct StoredCost
{
    unsigned long long passes = 0;
    unsigned long long memoryKiB = 0;
};

std::optional<StoredCost> storedCost(const QByteArray& stored)
{
    const QList<QByteArray> fields = stored.split('$');
    if (fields.size() != 6 || fields[1] != "argon2id" || fields[2] != "v=19")
        return std::nullopt;
    const QList<QByteArray> params = fields[3].split(',');
    if (params.size() != 3 || !params[0].startsWith("m=") || !params[1].startsWith("t="))
        return std::nullopt;
    StoredCost cost;
    bool memoryOk = false;
    bool passesOk = false;
    cost.memoryKiB = params[0].mid(2).toULongLong(&memoryOk);
    cost.passes = params[1].mid(2).toULongLong(&passesOk);
    if (!memoryOk || !passesOk || cost.memoryKiB > UINT32_MAX || cost.passes > UINT32_MAX)
        return std::nullopt;
    return cost;
}

} // namespace

QByteArray PasswordHash::hash(const QString& password)
{
    if (!ready())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const PasswordCost cost = passwordCost();
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), cost.opsLimit,
                          cost.memLimit) != 0)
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
    // libsodium reads the whole text: 0 at today's cost, -1 for a text it cannot read, 1 for another
    // kind of hash or other costs. Other costs ask for a new hash only when weaker than today's in
    // passes or memory: a stronger hash is never replaced by a weaker one.
    const PasswordCost cost = passwordCost();
    const int differs = crypto_pwhash_str_needs_rehash(stored.constData(), cost.opsLimit, cost.memLimit);
    if (differs <= 0)
        return differs != 0;
    const std::optional<StoredCost> own = storedCost(stored);
    return !own || own->passes < cost.opsLimit || own->memoryKiB < cost.memLimit / 1024;
}

bool PasswordHash::isHash(const QByteArray& stored)
{
    return wellFormed(stored) && stored.startsWith(crypto_pwhash_STRPREFIX);
}

} // namespace quorvex
