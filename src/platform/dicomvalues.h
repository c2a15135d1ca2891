#pragma once

#include "platform/personname.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace quorvex {

// Rules for values that come from, or go to, other DICOM applications, on text already decoded
// by its character set. They never trust the value: whatever arrives gives a safe text or nothing.

// Maximum lengths of the value representations, in characters.
inline constexpr int kAeTitleLength = 16;     // AE
inline constexpr int kShortStringLength = 16; // SH
inline constexpr int kLongStringLength = 64;  // LO
inline constexpr int kUidLength = 64;         // UI
inline constexpr int kNameGroupLength = 64;   // PN, one component group
inline constexpr int kCodeStringLength = 16;  // CS

// A text fit to show and store: control characters (C0, DEL, C1) and invisible formatting
// characters (bidirectional overrides, zero-width characters) become blanks, runs of blanks one
// blank, no blank at either end; at most `maxLength` characters, `*cut` set when it had more.
QString cleanText(const QString& raw, int maxLength, bool* cut = nullptr);

// An application entity title: 1..16 characters of printable ASCII without "\", not only blanks
// (leading and trailing blanks do not count).
bool isValidAeTitle(const QString& title);
// A unique identifier: 1..64 characters, numbers separated by single dots, none with a leading
// zero unless it is 0.
bool isValidUid(const QString& uid);
// A single-valued identifier (SH, LO) as it came: at most `maxLength` characters once the
// surrounding blanks are off, no "\", no control character. Empty when it is not valid.
QString validIdentifier(const QString& raw, int maxLength, bool* dropped);

// A DICOM date (YYYYMMDD) or time (HH, HHMM, HHMMSS, HHMMSS.FFFFFF); invalid when the text is none.
QDate dicomDate(const QString& text);
QTime dicomTime(const QString& text);
// The DICOM text of a date, YYYYMMDD.
QString dicomDateText(const QDate& date);

// A person's name from its DICOM value: the first value, its alphabetic component group, its
// five components each a clean text. `*extra` is set when the value held further values or
// component groups, or more than five components (the surplus goes into the suffix); `*cut` when
// the group was longer than DICOM allows.
PersonName dicomPersonName(const QString& value, bool* extra, bool* cut);
// The DICOM value of a name as the clinic types it: the whole name in the family-name component.
QString dicomPersonNameValue(const QString& typedName);

} // namespace quorvex
