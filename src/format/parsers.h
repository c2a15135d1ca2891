#pragma once

#include "domain/clinicalvalues.h"
#include "domain/cpf.h"
#include "domain/fieldvalue.h"
#include "domain/measurements.h"
#include "domain/patient.h"
#include "domain/user.h"

#include <QDate>
#include <QString>
#include <QTime>

// Texts read back into values, and values' texts. Whatever a text is, its value's text is that
// text again: a reader keeps the text that came when the value's own text would differ (" 70",
// "  /  /    ", "0,417s", "abc"), so reading and writing never change a byte.
namespace quorvex::format {

// A whole number, blanks around it allowed; its own text is the plain decimal ("70").
domain::FieldValue<int> number(const QString& text);
// A short date "dd/MM/yyyy", blanks around it allowed.
domain::FieldValue<QDate> date(const QString& text);
// A time "HH:mm:ss", or without its seconds ("HH:mm", as older rows read back); its own text is
// "HH:mm:ss".
domain::FieldValue<QTime> time(const QString& text);
// The eleven digits of a CPF, wherever they stand; its own text is the mask "000.000.000-00".
domain::FieldValue<domain::Cpf> cpf(const QString& text);
domain::FieldValue<domain::Sex> sex(const QString& text);
domain::FieldValue<domain::AgeUnit> ageUnit(const QString& text);
// An interval ("0.417s"), rate ("72 bpm") or axis ("+ 60°") result, as `interval` is written.
domain::FieldValue<float> result(domain::Interval interval, const QString& text);
// An amplitude or ST level in millimetres ("+12.30", "- 0.50").
domain::FieldValue<float> level(const QString& text);
// A profile: one of the named ones, else Other, whose text is kept by the caller.
domain::Profile profile(const QString& text);

QString text(const domain::FieldValue<int>& value);
QString text(const domain::FieldValue<QDate>& value);
QString text(const domain::FieldValue<QTime>& value);
QString text(const domain::FieldValue<domain::Cpf>& value);
QString text(const domain::FieldValue<domain::Sex>& value);
QString text(const domain::FieldValue<domain::AgeUnit>& value);
QString resultText(domain::Interval interval, const domain::FieldValue<float>& value);
QString levelText(const domain::FieldValue<float>& value);

} // namespace quorvex::format
