#include "format/parsers.h"

#include "format/texts.h"

#include <algorithm>
#include <cmath>

namespace quorvex::format {

namespace {

using domain::FieldValue;

constexpr int kMostBeats = 1000000;

// The value read from `text`, with the text kept when the value's own text differs.
template <typename T, typename Write>
FieldValue<T> read(const QString& text, std::optional<T> value, Write write)
{
    const QString canonical = value ? write(*value) : QString();
    return FieldValue<T>::fromText(text, std::move(value), canonical);
}

template <typename T, typename Write>
QString written(const FieldValue<T>& value, Write write)
{
    if (value.asArrived())
        return *value.asArrived();
    return value.value() ? write(*value.value()) : QString();
}

QString plainNumber(int value)
{
    return QString::number(value);
}

// A float written in C's way, blanks around it allowed; none for anything else.
std::optional<float> floatIn(const QString& text)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    return ok && std::isfinite(v) ? std::optional<float>(v) : std::nullopt;
}

std::optional<float> secondsIn(const QString& text)
{
    return text.endsWith(QLatin1Char('s')) ? floatIn(text.chopped(1)) : std::nullopt;
}

std::optional<float> rateIn(const QString& text)
{
    if (!text.endsWith(QLatin1String(" bpm")))
        return std::nullopt;
    bool ok = false;
    const int v = text.chopped(4).toInt(&ok);
    // No heart beats a million times a minute; such a text is kept as it came.
    return ok && std::abs(v) < kMostBeats ? std::optional<float>(float(v)) : std::nullopt;
}

std::optional<float> axisIn(const QString& text, domain::AxisWave wave)
{
    if (!text.endsWith(QChar(0x00B0)) || text.size() < 2)
        return std::nullopt;
    const QString body = text.chopped(1);
    if (body == QLatin1String("0 "))
        return 0.0f;
    const std::optional<float> magnitude = floatIn(body.mid(1));
    if (!magnitude)
        return std::nullopt;
    if (body.front() == QLatin1Char('+'))
        return *magnitude;
    if (body.front() != QLatin1Char('-'))
        return std::nullopt;
    return wave == domain::AxisWave::QRS ? -(*magnitude - 20.0f) : -*magnitude;
}

std::optional<float> levelIn(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<float> magnitude = floatIn(text.mid(1));
    if (!magnitude)
        return std::nullopt;
    if (text.front() == QLatin1Char('+'))
        return *magnitude;
    return text.front() == QLatin1Char('-') ? std::optional<float>(-*magnitude) : std::nullopt;
}

QString resultWritten(domain::Interval interval, float value)
{
    switch (domain::unitOf(interval)) {
    case domain::IntervalUnit::Seconds:
        return seconds(value);
    case domain::IntervalUnit::BeatsPerMinute:
        // The rate is written whole, as it was computed; held within an int.
        return rate(int(std::clamp(value, float(-kMostBeats), float(kMostBeats))));
    case domain::IntervalUnit::Degrees:
        break;
    }
    return axis(value, domain::axisWaveOf(interval));
}

// The ASCII digits of text[from, from + n) as a number; -1 when one of them is no such digit.
int digitsAt(const QString& text, int from, int n)
{
    int value = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The program's own texts read at once: "dd/MM/yyyy" (years 1000 to 9999) and "HH:mm:ss", each the
// value's own text. Any other text is left to the toolkit's reader.
std::optional<QDate> ownShortDate(const QString& text)
{
    if (text.size() != 10 || text[2] != QLatin1Char('/') || text[5] != QLatin1Char('/'))
        return std::nullopt;
    const int day = digitsAt(text, 0, 2);
    const int month = digitsAt(text, 3, 2);
    const int year = digitsAt(text, 6, 4);
    if (day < 0 || month < 0 || year < 1000)
        return std::nullopt;
    const QDate d(year, month, day);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QTime> ownLongTime(const QString& text)
{
    if (text.size() != 8 || text[2] != QLatin1Char(':') || text[5] != QLatin1Char(':'))
        return std::nullopt;
    const int hour = digitsAt(text, 0, 2);
    const int minute = digitsAt(text, 3, 2);
    const int second = digitsAt(text, 6, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return QTime(hour, minute, second);
}

} // namespace

FieldValue<int> number(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return read<int>(text, ok ? std::optional<int>(v) : std::nullopt, plainNumber);
}

FieldValue<QDate> date(const QString& text)
{
    if (const std::optional<QDate> own = ownShortDate(text))
        return FieldValue<QDate>(*own);
    const QDate d = QDate::fromString(text.trimmed(), QString::fromLatin1(kDateFormat));
    return read<QDate>(text, d.isValid() ? std::optional<QDate>(d) : std::nullopt, shortDate);
}

FieldValue<QTime> time(const QString& text)
{
    if (const std::optional<QTime> own = ownLongTime(text))
        return FieldValue<QTime>(*own);
    const QString t = text.trimmed();
    QTime v = QTime::fromString(t, QString::fromLatin1(kTimeFormat));
    if (!v.isValid())
        v = QTime::fromString(t, QStringLiteral("HH:mm"));
    return read<QTime>(text, v.isValid() ? std::optional<QTime>(v) : std::nullopt, longTime);
}

FieldValue<domain::Cpf> cpf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return read<domain::Cpf>(text, domain::Cpf::fromDigits(digits), cpfMask);
}

FieldValue<domain::Sex> sex(const QString& text)
{
    std::optional<domain::Sex> v;
    for (const domain::Sex s : {domain::Sex::Male, domain::Sex::Female}) {
        if (text == sexText(s))
            v = s;
    }
    return read<domain::Sex>(text, v, sexText);
}

FieldValue<domain::AgeUnit> ageUnit(const QString& text)
{
    std::optional<domain::AgeUnit> v;
    for (const domain::AgeUnit u : {domain::AgeUnit::Years, domain::AgeUnit::Months, domain::AgeUnit::Days}) {
        if (text == ageUnitText(u))
            v = u;
    }
    return read<domain::AgeUnit>(text, v, ageUnitText);
}

FieldValue<float> result(domain::Interval interval, const QString& text)
{
    std::optional<float> v;
    switch (domain::unitOf(interval)) {
    case domain::IntervalUnit::Seconds:
        v = secondsIn(text);
        break;
    case domain::IntervalUnit::BeatsPerMinute:
        v = rateIn(text);
        break;
    case domain::IntervalUnit::Degrees:
        v = axisIn(text, domain::axisWaveOf(interval));
        break;
    }
    return read<float>(text, v, [interval](float value) { return resultWritten(interval, value); });
}

FieldValue<float> level(const QString& text)
{
    return read<float>(text, levelIn(text), millimetres);
}

domain::Profile profile(const QString& text)
{
    using domain::Profile;
    for (const Profile p :
         {Profile::Master, Profile::Admin, Profile::Medico, Profile::Tecnico, Profile::Operador}) {
        if (text == profileText(p, {}))
            return p;
    }
    return Profile::Other;
}

QString text(const FieldValue<int>& value)
{
    return written(value, plainNumber);
}

QString text(const FieldValue<QDate>& value)
{
    return written(value, shortDate);
}

QString text(const FieldValue<QTime>& value)
{
    return written(value, longTime);
}

QString text(const FieldValue<domain::Cpf>& value)
{
    return written(value, cpfMask);
}

QString text(const FieldValue<domain::Sex>& value)
{
    return written(value, sexText);
}

QString text(const FieldValue<domain::AgeUnit>& value)
{
    return written(value, ageUnitText);
}

QString resultText(domain::Interval interval, const FieldValue<float>& value)
{
    return written(value, [interval](float v) { return resultWritten(interval, v); });
}

QString levelText(const FieldValue<float>& value)
{
    return written(value, millimetres);
}

} // namespace quorvex::format
