#pragma once

#include <QByteArray>
#include <QString>

namespace quorvex {

// A text in printable US-ASCII: accents are dropped ("João" gives "Joao"), any other character
// outside 32..126 becomes '_'. `spaces` replaces the blanks (formats whose fields are separated
// by blanks write them as '_').
QByteArray asciiText(const QString& text, char spaces = ' ');

} // namespace quorvex
