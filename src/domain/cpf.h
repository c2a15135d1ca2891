#pragma once

#include <QString>

#include <optional>

namespace quorvex::domain {

// A taxpayer number: eleven digits, nine and two check digits. How it is masked ("000.000.000-00")
// is the concern of the texts that show it.
class Cpf
{
public:
    static constexpr int kDigits = 11;

    // None unless `digits` is exactly eleven ASCII digits.
    static std::optional<Cpf> fromDigits(const QString& digits);

    const QString& digits() const { return m_digits; }
    // The second check digit: the weighted sum (11 down to 2) of the nine digits and the first
    // check digit, modulo 11, gives it (11 - r, or 0 when r < 2). The first one is not checked.
    bool checkDigitMatches() const;

    bool operator==(const Cpf&) const = default;

private:
    explicit Cpf(const QString& digits) : m_digits(digits) {}

    QString m_digits;
};

} // namespace quorvex::domain
