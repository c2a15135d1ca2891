#include "domain/cpf.h"

namespace quorvex::domain {

std::optional<Cpf> Cpf::fromDigits(const QString& digits)
{
    if (digits.size() != kDigits)
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return Cpf(digits);
}

bool Cpf::checkDigitMatches() const
{
    const auto digit = [this](int i) { return m_digits.at(i).unicode() - u'0'; };
    int sum = 0;
    for (int i = 0; i < kDigits - 1; ++i)
        sum += (11 - i) * digit(i);
    const int r = sum % 11;
    return digit(kDigits - 1) == (r > 1 ? 11 - r : 0);
}

} // namespace quorvex::domain
