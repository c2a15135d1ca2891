#include "platform/serialportnumber.h"

namespace quorvex {

int serialPortNumber(const QString& name)
{
    qsizetype start = name.size();
    while (start > 0 && name.at(start - 1).isDigit() && name.at(start - 1).unicode() < 128)
        --start;
    if (start == name.size())
        return -1;
    bool ok = false;
    const int number = name.mid(start).toInt(&ok);
    return ok ? number : -1;
}

} // namespace quorvex
