/*
 * Checks the CPF's second check digit on the mask text, and filters the keys typed into the masked
 * fields.
 */
#include "users/maskedtext.h"

#include <array>

namespace quorvex {

bool cpfCheckDigitMatches(const QString& maskText)
{
    const auto v = [&maskText](int i) {
        // & 0x0f maps '0' to '9' onto 0 to 9 and a blank (0x20) onto 0; a position past the end of
        // the text also reads 0.
        return i < maskText.size() ? int(maskText.at(i).unicode() & 0x0f) : 0;
    };
    // Positions of the nine digits and the first check digit in "000.000.000-00", with weights.
    constexpr std::array<std::pair<int, int>, 10> kWeighted = {
        {{0, 11}, {1, 10}, {2, 9}, {4, 8}, {5, 7}, {6, 6}, {8, 5}, {9, 4}, {10, 3}, {12, 2}}};
    int sum = 0;
    for (const auto& [position, weight] : kWeighted)
        sum += weight * v(position);
    const int r = sum % 11;
    const int expected = r > 1 ? 11 - r : 0;
    return v(13) == expected;
}

bool maskedFieldKeyPasses(QChar key)
{
    const char16_t code = key.unicode();
    if (code < 32 || code > 127)
        return true;
    return code >= '0' && code <= '9';
}

} // namespace quorvex
