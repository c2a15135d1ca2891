#include "users/passwordcost.h"

#include <sodium.h>

namespace quorvex {

// A password typed at a window: tens to hundreds of milliseconds and 64 MiB.
PasswordCost passwordCost()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

} // namespace quorvex
