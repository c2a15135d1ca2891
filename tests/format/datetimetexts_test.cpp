#include "format/parsers.h"
#include "format/texts.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvex::format {
namespace {

const QString kDateForm = QStringLiteral("dd/MM/yyyy");
const QString kTimeForm = QStringLiteral("HH:mm:ss");

// The texts and values of dates are the toolkit's, however they are made.
void expectDateAsTheToolkit(const QDate& d)
{
    const QString text = d.toString(kDateForm);
    ASSERT_EQ(shortDate(d), text) << text.toStdString();
    const domain::FieldValue<QDate> read = date(text);
    EXPECT_EQ(read.value().value_or(QDate()), QDate::fromString(text, kDateForm)) << text.toStdString();
    EXPECT_EQ(format::text(read), text);
}

TEST(DateAndTimeTexts, EveryDayOfTheCommonYearsAndTheEdgesOfEveryOther)
{
    for (QDate d(1880, 1, 1); d <= QDate(2120, 12, 31); d = d.addDays(1))
        expectDateAsTheToolkit(d);
    for (int year = -50; year <= 10050; ++year) {
        for (const QDate d : {QDate(year, 1, 1), QDate(year, 2, 28), QDate(year, 2, 29), QDate(year, 12, 31)})
            expectDateAsTheToolkit(d);
    }
    expectDateAsTheToolkit(QDate());
}

TEST(DateAndTimeTexts, EverySecondOfTheDay)
{
    for (int s = 0; s < 24 * 3600; ++s) {
        const QTime t = QTime(0, 0).addSecs(s);
        const QString text = t.toString(kTimeForm);
        ASSERT_EQ(longTime(t), text);
        ASSERT_EQ(time(text), domain::FieldValue<QTime>(t)) << text.toStdString();
    }
    EXPECT_EQ(longTime(QTime()), QTime().toString(kTimeForm));
    EXPECT_EQ(longTime(QTime(12, 0, 0, 999)), QStringLiteral("12:00:00"));
}

// Texts of the same shape that are no date or time go the toolkit's way and come back as they were.
TEST(DateAndTimeTexts, OtherTextsOfTheSameShape)
{
    std::mt19937 random(7);
    const QString alphabet = QStringLiteral("0123456789/: -+a\u0660\u00B9");
    for (int run = 0; run < 20000; ++run) {
        QString text;
        const int size = run % 2 ? 10 : 8;
        for (int i = 0; i < size; ++i)
            text += alphabet[int(random() % alphabet.size())];
        if (run % 3 == 0) {
            text[2] = run % 2 ? QLatin1Char('/') : QLatin1Char(':');
            text[5] = text[2];
        }
        const QDate d = QDate::fromString(text.trimmed(), kDateForm);
        EXPECT_EQ(date(text).value().value_or(QDate()), d.isValid() ? d : QDate()) << text.toStdString();
        EXPECT_EQ(format::text(date(text)), text);
        QTime t = QTime::fromString(text.trimmed(), kTimeForm);
        if (!t.isValid())
            t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
        EXPECT_EQ(time(text).value().value_or(QTime()), t.isValid() ? t : QTime()) << text.toStdString();
        EXPECT_EQ(format::text(time(text)), text);
    }
    for (const char* text : {"31/02/2025", "00/01/2025", "01/13/2025", "01/01/0000", "29/02/2023", "24:00:00",
                             "23:60:00", "23:59:60", "9:41:07 "}) {
        const QString t = QString::fromLatin1(text);
        EXPECT_EQ(date(t).value().value_or(QDate()), QDate::fromString(t.trimmed(), kDateForm)) << text;
        EXPECT_EQ(format::text(date(t)), t) << text;
        EXPECT_EQ(format::text(time(t)), t) << text;
    }
}

} // namespace
} // namespace quorvex::format
