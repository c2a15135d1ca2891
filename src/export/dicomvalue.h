#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quorvex {

// The value representations of DICOM that carry what was typed about the exam.
enum class DicomVr
{
    PN, // person name
    LO, // long string
    SH, // short string
    ST, // short text
    LT, // long text
    DS, // decimal string
};

// What keeps a typed text valid as a value of one representation (PS3.5 6.2). Texts are written
// in UTF-8 (ISO_IR 192), so the limits count UTF-8 bytes.
struct DicomValueRule
{
    DicomVr vr;
    const char* name;
    int maxBytes;               // the representation's longest value, in bytes
    bool lineBreaks;            // a text of several lines (CR, LF, FF and TAB allowed)
    const char16_t* delimiters; // characters that would split the value: each becomes a blank
};

inline constexpr DicomValueRule kDicomValueRules[] = {
    // "\" separates values, "^" the components of a name, "=" its alphabetic, ideographic and
    // phonetic groups; one component group is 64 bytes.
    {DicomVr::PN, "PN", 64, false, u"\\^="},
    {DicomVr::LO, "LO", 64, false, u"\\"},
    {DicomVr::SH, "SH", 16, false, u"\\"},
    // The texts hold one value each: "\" is an ordinary character there.
    {DicomVr::ST, "ST", 1024, true, u""},
    {DicomVr::LT, "LT", 10240, true, u""},
    {DicomVr::DS, "DS", 16, false, u"\\"},
};

const DicomValueRule& dicomValueRule(DicomVr vr);

// A typed text as a valid value of the representation: control characters and delimiters become
// blanks (a one-line value is trimmed and its runs of blanks made one), and a value beyond the
// limit is cut at a whole character. For a person name, the whole text is the family-name
// component, followed by the "^" that marks it as one; an empty text stays empty.
QByteArray dicomText(const QString& text, DicomVr vr);

// A text of several lines in pieces that each fit the representation, cut at a blank or a line
// break where there is one in the second half of a piece, else at a whole character; no piece for
// an empty text.
std::vector<QByteArray> dicomTextPieces(const QString& text, DicomVr vr);

// A number as a decimal string of at most 16 bytes: as QByteArray::number(value, format, precision)
// writes it when that fits, else with as many significant digits as fit; nothing for a value that
// is not finite.
std::optional<QByteArray> dicomDecimal(double value, char format, int precision);

} // namespace quorvex
