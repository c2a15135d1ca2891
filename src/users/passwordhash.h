#pragma once

#include <QByteArray>
#include <QString>

namespace quorvex {

// Passwords are kept only as salted Argon2id hashes in libsodium's text form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which carries its own salt and costs, so that no
// file, setting or database row holds a password in the clear.
class PasswordHash
{
public:
    // The hash of `password` with a fresh random salt, at the cost the program was linked with
    // (users/passwordcost.h); empty when it could not be computed.
    [[nodiscard]] static QByteArray hash(const QString& password);
    // True when `stored` is a hash of `password`. The comparison takes the same time whatever the
    // password; an empty or malformed value accepts nothing.
    [[nodiscard]] static bool verify(const QByteArray& stored, const QString& password);
    // True when `stored` is not a hash of the current kind or is weaker than the cost of a new hash
    // (fewer passes or less memory; users/passwordcost.h): after a successful verify() it should be
    // replaced by a new hash(). A hash stronger than today's is kept.
    [[nodiscard]] static bool needsRehash(const QByteArray& stored);
    // True when `stored` has the text form of a hash made here (whatever its costs).
    [[nodiscard]] static bool isHash(const QByteArray& stored);
};

} // namespace quorvex
