#pragma once

#include <QByteArray>
#include <QString>

namespace quorvex {

// A text in printable US-ASCII: accents are dropped ("João" gives "Joao"), any other character
// outside 32..126 becomes '_'. `spaces` replaces the blanks (formats whose fields are separated
// by blanks write them as '_').
QByteArray asciiText(const QString& text, char spaces = ' ');

// Which line breaks a text may keep.
enum class LineBreaks
{
    None, // a one-line value (a name, an identifier): every control character becomes a blank
    Kept  // a text of several lines: line feed, carriage return and tab stay
};

// The text with every control character, every non-character (U+FFFE, U+FFFF) and every
// unpaired surrogate replaced by a blank: what no format's text may hold, and what XML 1.0 cannot
// hold at all. A one-line value is also trimmed and its runs of blanks made one.
QString printableText(const QString& text, LineBreaks lineBreaks);

// The longest start of a text of at most `length` UTF-16 units that never ends inside a character.
QString textPrefix(const QString& text, qsizetype length);

// The longest start of a UTF-8 text that takes at most `maxBytes` bytes, never ending inside a
// character.
QByteArray utf8Prefix(const QByteArray& utf8, qsizetype maxBytes);

} // namespace quorvex
