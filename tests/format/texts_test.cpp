#include "domain/clinicalrules.h"
#include "format/parsers.h"
#include "format/texts.h"
#include "measurement/computations.h"
#include "storage/clinicalvalues.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "users/maskedtext.h"
#include "users/profilelevel.h"

#include <gtest/gtest.h>

namespace quorvex::format {
namespace {

using domain::FieldValue;

TEST(FormatTexts, DatesAndTimesAreTheExamsTexts)
{
    for (const QDate d :
         {QDate(2025, 3, 10), QDate(1900, 1, 1), QDate(2000, 2, 29), QDate(9999, 12, 31), QDate()})
        EXPECT_EQ(shortDate(d), shortDateText(d)) << shortDateText(d).toStdString();
    for (const QTime t : {QTime(0, 0), QTime(9, 5, 7), QTime(23, 59, 59), QTime(12, 0, 0, 999), QTime()})
        EXPECT_EQ(longTime(t), longTimeText(t));
    for (const char* text : {"10/03/2025", " 10/03/2025 ", "1/3/2025", "31/02/2025", "2025-03-10", "",
                             "  /  /    ", "10/03/25", "abc", "29/02/2024", "29/02/2023"}) {
        const QString t = QString::fromLatin1(text);
        const QDate old = dateFromShortText(t);
        EXPECT_EQ(date(t).value().value_or(QDate()), old) << text;
        EXPECT_EQ(date(t).present(), old.isValid()) << text;
    }
}

// What a date or time column reads back as, as the table of the database gives it.
TEST(FormatTexts, ColumnDatesAndTimesReadBackAsTheGridsShowThem)
{
    const struct
    {
        QVariant value;
        const char* date;
    } dates[] = {
        {QVariant(), ""},
        {QVariant(QDate(2025, 3, 10)), "10/03/2025"},
        {QVariant(QDateTime(QDate(2025, 3, 10), QTime(8, 0))), "10/03/2025"},
        {QVariant(QStringLiteral("2025-03-10")), "10/03/2025"},
        {QVariant(QStringLiteral("2025-03-10 00:00:00")), "10/03/2025"},
        {QVariant(QStringLiteral("2025-02-30")), "2025-02-30"},
        {QVariant(QStringLiteral("abc")), "abc"},
    };
    for (const auto& c : dates)
        EXPECT_EQ(columnDateText(c.value), QString::fromLatin1(c.date)) << c.date;
    const struct
    {
        QVariant value;
        const char* shown;
        const char* withSeconds;
    } times[] = {
        {QVariant(), "", ""},
        {QVariant(QTime(9, 5, 7)), "09:05", "09:05:07"},
        {QVariant(QDateTime(QDate(2025, 3, 10), QTime(23, 59, 1))), "23:59", "23:59:01"},
        {QVariant(QStringLiteral("09:05:07")), "09:05", "09:05:07"},
        {QVariant(QStringLiteral("09:05")), "09:05", "09:05"},
        {QVariant(QStringLiteral("25:00:00")), "25:00:00", "25:00:00"},
    };
    for (const auto& c : times) {
        EXPECT_EQ(columnTimeText(c.value, false), QString::fromLatin1(c.shown)) << c.shown;
        EXPECT_EQ(columnTimeText(c.value, true), QString::fromLatin1(c.withSeconds)) << c.withSeconds;
    }
}

TEST(FormatTexts, MeasuredResultsAreTheComputationsTexts)
{
    for (const float s :
         {0.0f, 0.004166667f, 0.0833f, 0.417f, 0.4995f, 1.0f, 2.3456f, 12.5f, -0.004f, 100.0f})
        EXPECT_EQ(seconds(s), secondsText(s)) << s;
    for (int units = -250; units <= 250; ++units) {
        const float mm = float(units) * 0.1f;
        EXPECT_EQ(millimetres(mm), signedMillimetreText(mm)) << units;
    }
    for (const float mm : {-0.0f, 9.999f, 9.995f, -9.995f, 1234.5f})
        EXPECT_EQ(millimetres(mm), signedMillimetreText(mm)) << mm;
    const std::pair<domain::AxisWave, AxisWave> waves[] = {{domain::AxisWave::P, AxisWave::P},
                                                           {domain::AxisWave::QRS, AxisWave::QRS},
                                                           {domain::AxisWave::T, AxisWave::T}};
    for (const auto& [wave, oldWave] : waves) {
        for (float deg = -180.0f; deg <= 180.0f; deg += 0.25f)
            EXPECT_EQ(axis(deg, wave), axisText(deg, oldWave)) << deg;
    }
    EXPECT_EQ(rate(72), QStringLiteral("72 bpm"));
}

TEST(FormatTexts, NumberFieldsAreThePatientWindowsTexts)
{
    for (const int v : {-12, 0, 7, 42, 120, 1000})
        EXPECT_EQ(alignedNumber(v), quorvex::alignedNumber(v));
    const char* typed[] = {"7", "0",   "42", "120", " 42 ", "  7", "007",
                           "",  "   ", "7a", "1 2", "+5",   "-3",  "99999999999"};
    for (const char* t : typed) {
        EXPECT_EQ(alignedField(QString::fromLatin1(t)), alignedNumberText(QString::fromLatin1(t))) << t;
        EXPECT_EQ(measureText(QString::fromLatin1(t)), quorvex::measureText(QString::fromLatin1(t))) << t;
    }
    // The body-mass index from the parsed weight and height is the one the texts gave.
    const char* measures[] = {"70", " 70", "070", "0", "", "abc", "175", "  1", "-5", "(null)", "999"};
    for (const char* w : measures) {
        for (const char* h : measures) {
            const std::optional<int> index =
                domain::bodyMassIndex(number(QString::fromLatin1(w)), number(QString::fromLatin1(h)));
            EXPECT_EQ(index ? alignedNumber(*index) : QString(),
                      bodyMassIndexText(QString::fromLatin1(w), QString::fromLatin1(h)))
                << w << " / " << h;
        }
    }
}

TEST(FormatTexts, ExamFileTextsAreTheExamFilesTexts)
{
    for (const char* t : {"", " ", "a", " a ", "\ta\n", "a b", "\x01x\x1f", "ção ", "  /  /    "})
        EXPECT_EQ(trimmed(QString::fromLatin1(t)), trimmedText(QString::fromLatin1(t))) << t;
    EXPECT_EQ(trimmed(QStringLiteral("\u00a0x\u00a0")), trimmedText(QStringLiteral("\u00a0x\u00a0")));
    EXPECT_EQ(orNull({}), QStringLiteral("(null)"));
    EXPECT_EQ(fromNull(QStringLiteral("(null)")), QString());
    EXPECT_EQ(fromNull(QStringLiteral("(null) ")), QStringLiteral("(null) "));
    // A section text runs up to the next marker, so the empty one arrives with the line feed before it.
    const std::pair<const char*, const char*> sections[] = {
        {"(null)", ""},
        {"(null)\n", ""},
        {"(null)\n\n", "(null)\n\n"},
        {"(null) \n", "(null) \n"},
        {" (null)\n", " (null)\n"},
        {"AAS\n", "AAS\n"},
        {"\n", "\n"},
        {"", ""},
    };
    for (const auto& [read, text] : sections)
        EXPECT_EQ(fromNullSection(QString::fromLatin1(read)), QString::fromLatin1(text)) << read;
    EXPECT_EQ(cell(QStringLiteral("0123456789abc")), QStringLiteral("0123456789ab"));
    EXPECT_EQ(cell(QStringLiteral("0.417s")), QStringLiteral("0.417s"));
}

TEST(FormatTexts, MasksAreTheMaskedFieldsTexts)
{
    EXPECT_EQ(maskedDate({}), QString::fromLatin1(kEmptyDate));
    EXPECT_EQ(maskedCpf({}), QString::fromLatin1(kEmptyCpf));
    EXPECT_EQ(maskedDate(QDate(2025, 3, 10)), QStringLiteral("10/03/2025"));
    EXPECT_EQ(maskedDate(date(QString::fromLatin1(kEmptyDate))), QString::fromLatin1(kEmptyDate));
    EXPECT_EQ(maskedCpf(cpf(QStringLiteral("529.982.247-25"))), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(maskedCpf(cpf(QStringLiteral("52998224725"))), QStringLiteral("52998224725"));
    // The check digit of a typed CPF is the mask rule's.
    for (const char* mask : {"529.982.247-25", "529.982.247-24", "111.444.777-35", "000.000.000-00"}) {
        const FieldValue<domain::Cpf> value = cpf(QString::fromLatin1(mask));
        ASSERT_TRUE(value.present()) << mask;
        EXPECT_FALSE(value.asArrived()) << mask;
        EXPECT_EQ(value.value()->checkDigitMatches(), cpfCheckDigitMatches(QString::fromLatin1(mask)))
            << mask;
    }
}

TEST(FormatTexts, ProfilesGiveTheLevelsTheirTextsGave)
{
    const auto levelOf = [](domain::Profile p) {
        switch (p) {
        case domain::Profile::Master:
            return ProfileLevel::Master;
        case domain::Profile::Admin:
            return ProfileLevel::Admin;
        case domain::Profile::Medico:
            return ProfileLevel::Medico;
        case domain::Profile::Tecnico:
            return ProfileLevel::Tecnico;
        case domain::Profile::Operador:
        case domain::Profile::Other:
            break;
        }
        return ProfileLevel::OtherProfile;
    };
    for (const char* text : {"Master", "Admin", "Médico", "Técnico", "Operador", "medico", "Medico", "master",
                             "", " Admin", "Enfermeira"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(levelOf(profile(t)), profileLevelFor(t)) << text;
        EXPECT_EQ(profileText(profile(t), t), t) << text;
    }
    EXPECT_EQ(profile(QStringLiteral("Operador")), domain::Profile::Operador);
    EXPECT_EQ(profileText(domain::Profile::Medico, {}), QString::fromUtf8(kProfileMedico));
}

} // namespace
} // namespace quorvex::format
