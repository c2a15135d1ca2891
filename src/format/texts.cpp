/*
 * Turns the clinic's values into the texts shown on screen and written to the exam file. Dates and
 * times are written digit by digit into a preset string of separators, and the toolkit's formats
 * are used for values outside that case. Masked date and CPF fields prefer the text as it arrived
 * over the parsed value. The file writers replace the file's delimiter characters and then put
 * kNullText in place of any empty result.
 */
#include "format/texts.h"

#include <QChar>

namespace quorvex::format {

namespace {

constexpr QChar kDegreeSign(0x00B0);

// Writes `value` in `n` decimal digits at `out`.
void putDigits(QChar* out, int value, int n)
{
    // Digits are written from the last place back, so a value shorter than n gets leading zeros: 5
    // with n = 2 gives "05". Callers keep the value within n digits.
    for (int i = n - 1; i >= 0; --i, value /= 10)
        out[i] = QLatin1Char(char('0' + value % 10));
}

} // namespace

// Dates and times are written digit by digit, as the toolkit writes them in these forms, at a
// fraction of its cost (every field of every exam passes here); what lies outside the common range
// is left to the toolkit.
QString shortDate(const QDate& date)
{
    // A year outside 1000..9999 does not fit four digits, and an invalid date has no fields, so
    // both are left to the toolkit's format.
    if (!date.isValid() || date.year() < 1000 || date.year() > 9999)
        return date.toString(QString::fromLatin1(kDateFormat));
    // The string starts as ten slashes. The digits overwrite positions 0-1, 3-4 and 6-9 and leave
    // the slashes at 2 and 5, so 10 March 2025 becomes "10/03/2025".
    QString text(10, QLatin1Char('/'));
    QChar* out = text.data();
    putDigits(out, date.day(), 2);
    putDigits(out + 3, date.month(), 2);
    putDigits(out + 6, date.year(), 4);
    return text;
}

QString longTime(const QTime& time)
{
    if (!time.isValid())
        return time.toString(QString::fromLatin1(kTimeFormat));
    // The string starts as eight colons. Hour, minute and second overwrite positions 0-1, 3-4 and
    // 6-7, leaving colons at 2 and 5.
    QString text(8, QLatin1Char(':'));
    QChar* out = text.data();
    putDigits(out, time.hour(), 2);
    putDigits(out + 3, time.minute(), 2);
    putDigits(out + 6, time.second(), 2);
    return text;
}

QString columnTime(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString columnDateText(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return shortDate(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return shortDate(value.toDateTime().date());
    // A value of any other type is read as text whose first ten characters may be an ISO date:
    // "2025-03-10T09:05" becomes "10/03/2025". Text that is not such a date comes back unchanged.
    const QString s = value.toString();
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    return d.isValid() ? shortDate(d) : s;
}

QString columnTimeText(const QVariant& value, bool withSeconds)
{
    if (value.isNull())
        return {};
    QTime t;
    if (value.typeId() == QMetaType::QTime)
        t = value.toTime();
    else if (value.typeId() == QMetaType::QDateTime)
        t = value.toDateTime().time();
    else
        t = QTime::fromString(value.toString(), QString::fromLatin1(kTimeFormat));
    // A text value is parsed with kTimeFormat, so it must carry seconds. "09:05" fails that parse
    // and comes back as it was.
    if (!t.isValid())
        return value.toString();
    return withSeconds ? longTime(t) : columnTime(t);
}

QString cpfMask(const domain::Cpf& cpf)
{
    const QString& d = cpf.digits();
    // The masking assumes digits() holds eleven characters. With fewer, mid past the end gives
    // shorter or empty pieces between the separators.
    return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') +
           d.mid(9, 2);
}

QString maskedDate(const domain::FieldValue<QDate>& date)
{
    // A field that arrived as text keeps that text. Only a field with neither arrived text nor a
    // value shows the blank mask.
    if (date.asArrived())
        return *date.asArrived();
    return date.value() ? shortDate(*date.value()) : QString::fromLatin1(kEmptyDateMask);
}

QString maskedCpf(const domain::FieldValue<domain::Cpf>& cpf)
{
    if (cpf.asArrived())
        return *cpf.asArrived();
    return cpf.value() ? cpfMask(*cpf.value()) : QString::fromLatin1(kEmptyCpfMask);
}

QString alignedNumber(int value)
{
    // A positive field width pads on the left with spaces, so 7 becomes "  7". Numbers wider than
    // three characters are not cut.
    return QStringLiteral("%1").arg(value, kNumberFieldWidth);
}

std::optional<QString> alignedField(const QString& typed)
{
    const QString t = typed.trimmed();
    // A blank input gives an empty string held in the optional, which differs from nullopt, the
    // result for text that is not a number.
    if (t.isEmpty())
        return QString();
    bool ok = false;
    const int value = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return alignedNumber(value);
}

QString measureText(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Any text that parses to zero, such as " 0" or "00", reads as empty. Text that is not a
    // number passes through.
    return ok && value == 0 ? QString() : text;
}

QString seconds(float value)
{
    return QString::asprintf("%4.3fs", double(value));
}

QString millimetres(float value)
{
    const double v = value;
    if (v >= 0)
        return QString::asprintf(v >= 10 ? "+%4.2f" : "+ %4.2f", v);
    return QString::asprintf(v > -10 ? "- %4.2f" : "-%4.2f", -v);
}

QString axis(float degrees, domain::AxisWave wave)
{
    // The window (-1, 1) keeps a value such as 0.6 from printing as "+  1°".
    if (degrees > -1.0f && degrees < 1.0f)
        return QStringLiteral("0 ") + kDegreeSign;
    if (degrees >= 1.0f)
        return QString::asprintf("+%3.0f", double(degrees)) + kDegreeSign;
    // A negative QRS axis is shown 20 degrees further from zero: -30 gives "- 50°".
    float magnitude = -degrees;
    if (wave == domain::AxisWave::QRS)
        magnitude += 20.0f;
    return QString::asprintf("-%3.0f", double(magnitude)) + kDegreeSign;
}

QString rate(int beatsPerMinute)
{
    return QString::asprintf("%d bpm", beatsPerMinute);
}

QString cell(const QString& text)
{
    return text.left(kCellWidth);
}

QString orNull(const QString& text)
{
    return text.isEmpty() ? QString::fromLatin1(kNullText) : text;
}

QString fromNull(const QString& text)
{
    // Only an exact match is cleared, so "(null) " with a space stays as text.
    return text == QLatin1String(kNullText) ? QString() : text;
}

QString fromNullSection(const QString& text)
{
    // One trailing line feed is dropped before the comparison, so "(null)\n" also reads as empty.
    if (text.endsWith(QLatin1Char('\n')) && text.chopped(1) == QLatin1String(kNullText))
        return QString();
    return fromNull(text);
}

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character at or below U+0020 counts as blank, which takes in tab, CR and LF. Spaces
    // above that code, such as U+00A0, are kept.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    // Both loops keep begin <= end. An all-blank text gives an empty string.
    return text.sliced(begin, end - begin);
}

QString withoutTrailingBlanks(QString text)
{
    // This uses QChar::isSpace, so unlike trimmed it drops non-ASCII spaces but keeps control
    // characters that are not spaces.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString fileField(const QString& text, bool trim)
{
    // A field that is empty after trimming and replacing is written as kNullText.
    QString t = trim ? trimmed(text) : text;
    t.replace(QLatin1Char(';'), QLatin1Char(','));
    return orNull(t);
}

QString fileSection(const QString& text)
{
    QString t = trimmed(text);
    t.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    return orNull(t);
}

QString sexText(domain::Sex sex)
{
    return sex == domain::Sex::Male ? QStringLiteral("Masc.") : QStringLiteral("Fem.");
}

QString ageUnitText(domain::AgeUnit unit)
{
    switch (unit) {
    case domain::AgeUnit::Years:
        return QStringLiteral("Ano(s)");
    case domain::AgeUnit::Months:
        return QStringLiteral("Mês(es)");
    case domain::AgeUnit::Days:
        break;
    }
    // Days, and any value not named in the switch, give "Dia(s)".
    return QStringLiteral("Dia(s)");
}

QString profileText(domain::Profile profile, const QString& other)
{
    switch (profile) {
    case domain::Profile::Master:
        return QStringLiteral("Master");
    case domain::Profile::Admin:
        return QStringLiteral("Admin");
    case domain::Profile::Medico:
        return QStringLiteral("Médico");
    case domain::Profile::Tecnico:
        return QStringLiteral("Técnico");
    case domain::Profile::Operador:
        return QStringLiteral("Operador");
    case domain::Profile::Other:
        break;
    }
    // Other, and any value not named in the switch, return the caller's text.
    return other;
}

} // namespace quorvex::format
