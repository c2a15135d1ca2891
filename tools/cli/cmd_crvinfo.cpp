#include "commands.h"

namespace quorvex::cli {

int crvInfoCommand(const QStringList& /*args*/)
{
    printError(QStringLiteral("not available yet"));
    return 2;
}

} // namespace quorvex::cli
