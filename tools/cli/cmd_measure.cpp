#include "commands.h"

namespace quorvex::cli {

int measureCommand(const QStringList& /*args*/)
{
    printError(QStringLiteral("not available yet"));
    return 2;
}

} // namespace quorvex::cli
