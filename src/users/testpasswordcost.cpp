#include "users/passwordcost.h"

#include <sodium.h>

namespace quorvex {

// The test programs' cost: microseconds per hash. One step above libsodium's minimum in both
// passes and memory, so that a test can still make a hash weaker than today's in either.
PasswordCost passwordCost()
{
    return {crypto_pwhash_OPSLIMIT_MIN + 1, crypto_pwhash_MEMLIMIT_MIN * 2};
}

} // namespace quorvex
