#include "storage/clinicalvalues.h"

#include "storage/examdata.h"

namespace quorvex {

namespace {

constexpr int kDaysPerYear = 365;
constexpr int kDaysPerMonth = 30;
constexpr int kLastEditingKey = 14;
constexpr int kCheckedDateLength = 8;

std::optional<int> numberIn(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

bool numberFieldAccepts(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() <= kLastEditingKey;
}

QString alignedNumber(int value)
{
    return QStringLiteral("%1").arg(value, kNumberFieldLength);
}

std::optional<QString> alignedNumberText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const std::optional<int> value = numberIn(text);
    if (!value)
        return std::nullopt;
    return alignedNumber(*value);
}

QString measureText(const QString& text)
{
    const std::optional<int> value = numberIn(text);
    return value && *value == 0 ? QString() : text;
}

QString bodyMassIndexText(const QString& weight, const QString& height)
{
    const std::optional<int> index = bodyMassIndex(weight, height);
    return index ? alignedNumber(*index) : QString();
}

std::optional<int> bodyMassIndex(const QString& weight, const QString& height)
{
    const std::optional<int> kg = numberIn(weight);
    const std::optional<int> cm = numberIn(height);
    if (!kg || !cm || *kg <= 0 || *cm <= 0)
        return std::nullopt;
    return *kg * 10000 / *cm / *cm;
}

PatientAge ageFromBirthDate(const QDate& birth, const QDate& today)
{
    const int days = int(std::max<qint64>(0, birth.daysTo(today)));
    const int years = days / kDaysPerYear;
    const int rest = days % kDaysPerYear;
    const int months = rest / kDaysPerMonth;
    if (years >= 1)
        return {years, QString::fromUtf8(kAgeUnits[0])};
    if (months < 1)
        return {rest % kDaysPerMonth, QString::fromUtf8(kAgeUnits[2])};
    return {months, QString::fromUtf8(kAgeUnits[1])};
}

bool isDateAfter(const QString& dateText, const QDate& today)
{
    if (dateText.size() < kCheckedDateLength)
        return false;
    const QDate date = dateFromShortText(dateText);
    return date.isValid() && date > today;
}

} // namespace quorvex
