#pragma once

#include <QChar>
#include <QString>

namespace quorvex {

// The CPF and the date of birth are typed through edit masks whose text always has its full
// length, an unfilled position reading as a blank.
inline constexpr const char* kCpfMask = "000.000.000-00";
inline constexpr const char* kDateMask = "00/00/0000";
inline constexpr const char* kEmptyCpf = "   .   .   -  ";
inline constexpr const char* kEmptyDate = "  /  /    ";

// The CPF's check digit: on the 14-character mask text, with v(i) the low four bits of the
// character at position i (a digit gives its value, a blank 0), the weighted sum of the nine
// digits and the first check digit, modulo 11, must give the second check digit (11 - r, or 0
// when r < 2). Only the second digit is checked, and an empty CPF matches.
bool cpfCheckDigitMatches(const QString& maskText);

// The key filter of the masked fields: printable ASCII other than digits is dropped; digits,
// control keys and characters above ASCII pass (the mask itself refuses those at a digit).
bool maskedFieldKeyPasses(QChar key);

} // namespace quorvex
