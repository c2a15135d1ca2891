// The rules for values that come from other DICOM applications: whatever arrives gives a safe text
// or nothing.
#include "platform/dicomvalues.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// One input for cleanText, the length limit, the text it must return and whether it must report
// that it cut the text.
struct CleanCase
{
    const char* name;
    // A QString rather than a C string, so a case can hold NUL or code points such as U+009B and
    // U+202E without ending early.
    QString raw;
    int maxLength;
    QString expected;
    // ExactlyTheLimit expects false at 64 characters with a limit of 64. CutAtTheLimit expects
    // true when 70 characters are cut to 64.
    bool cut;
};

void PrintTo(const CleanCase& c, std::ostream* os)
{
    *os << c.name;
}

class CleanText : public ::testing::TestWithParam<CleanCase>
{};

TEST_P(CleanText, LeavesNothingThatHidesOrMovesTheText)
{
    const CleanCase c = GetParam();
    // Starts false, so a cleanText that never writes the flag can pass only the cases that expect
    // false.
    bool cut = false;
    EXPECT_EQ(cleanText(c.raw, c.maxLength, &cut), c.expected);
    EXPECT_EQ(cut, c.cut);
}

// Taken together, the cases show that each run of control characters, format characters (override,
// zero-width space, byte order mark) and blanks becomes one space, and the ends are trimmed.
// "ANA\x1b[31m\x07" keeps the printable "[31m" and becomes "ANA [31m", and input made only of
// controls becomes empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, CleanText,
    ::testing::Values(
        CleanCase{"Plain", QStringLiteral("Maria José"), 64, QStringLiteral("Maria José"), false},
        CleanCase{"TerminalEscape", QStringLiteral("ANA\x1b[31m\x07"), 64, QStringLiteral("ANA [31m"), false},
        CleanCase{"C1ControlSequenceIntroducer",
                  QStringLiteral("ARAÚJO") + QChar(0x9b) + QStringLiteral("2J"), 64,
                  QStringLiteral("ARAÚJO 2J"), false},
        CleanCase{"DeleteAndNul", QStringLiteral("A") + QChar(0x7f) + QChar(0) + QStringLiteral("B"), 64,
                  QStringLiteral("A B"), false},
        CleanCase{"RightToLeftOverride", QStringLiteral("DR.") + QChar(0x202e) + QStringLiteral("LIVE"), 64,
                  QStringLiteral("DR. LIVE"), false},
        CleanCase{"ZeroWidthAndByteOrderMark",
                  QChar(0xfeff) + QStringLiteral("A") + QChar(0x200b) + QStringLiteral("B"), 64,
                  QStringLiteral("A B"), false},
        CleanCase{"BlanksAtTheEndsAndRuns", QStringLiteral("  \t SILVA \r\n  JOÃO  "), 64,
                  QStringLiteral("SILVA JOÃO"), false},
        CleanCase{"CutAtTheLimit", QString(70, QLatin1Char('x')), 64, QString(64, QLatin1Char('x')), true},
        CleanCase{"ExactlyTheLimit", QString(64, QLatin1Char('y')), 64, QString(64, QLatin1Char('y')), false},
        CleanCase{"OnlyControls", QStringLiteral("\x01\x02\x1b"), 64, QString(), false}),
    [](const auto& info) { return std::string(info.param.name); });

// One input and whether the validator must accept it. The Uid and AeTitle suites both use it.
struct Check
{
    const char* name;
    QString value;
    bool valid;
};

void PrintTo(const Check& c, std::ostream* os)
{
    *os << c.name;
}

class Uid : public ::testing::TestWithParam<Check>
{};

// Accepted UIDs are dot-separated decimal components, none empty, none with a leading zero unless
// the component is just "0". The limit is 64 characters, so "1." plus 63 ones (65 characters) is
// refused, while a 2.25 UID with a long integer is accepted.
TEST_P(Uid, IsValidOnlyInItsStrictForm)
{
    EXPECT_EQ(isValidUid(GetParam().value), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Uid,
    ::testing::Values(
        Check{"Plain", QStringLiteral("1.2.840.10008.5.1.4.1.1.9.1.1"), true},
        Check{"ZeroComponent", QStringLiteral("1.2.0.3"), true},
        Check{"UnderTwoDotTwentyFive", QStringLiteral("2.25.191077167103926721709673042331628074397"), true},
        Check{"Empty", QString(), false}, Check{"LeadingZero", QStringLiteral("1.2.03"), false},
        Check{"Letters", QStringLiteral("1.2.abc"), false},
        Check{"EmptyComponent", QStringLiteral("1..2"), false},
        Check{"TrailingDot", QStringLiteral("1.2."), false}, Check{"Blank", QStringLiteral("1.2 .3"), false},
        Check{"SixtyFiveCharacters", QStringLiteral("1.") + QString(63, QLatin1Char('1')), false}),
    [](const auto& info) { return std::string(info.param.name); });

class AeTitle : public ::testing::TestWithParam<Check>
{};

// At most 16 characters and not only blanks. A backslash, a control character or a letter outside
// plain ASCII (SALA_É) makes the title invalid.
TEST_P(AeTitle, IsSixteenPrintableCharactersAtMost)
{
    EXPECT_EQ(isValidAeTitle(GetParam().value), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Values, AeTitle,
                         ::testing::Values(Check{"Plain", QStringLiteral("QUORVEX_PACS"), true},
                                           Check{"Sixteen", QStringLiteral("ABCDEFGHIJKLMNOP"), true},
                                           Check{"Seventeen", QStringLiteral("ABCDEFGHIJKLMNOPQ"), false},
                                           Check{"OnlyBlanks", QStringLiteral("    "), false},
                                           Check{"Backslash", QStringLiteral("A\\B"), false},
                                           Check{"Accented", QStringLiteral("SALA_É"), false},
                                           Check{"Control", QStringLiteral("A\nB"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase
{
    const char* name;
    QString value;
    // Built in the order family, given, middle, prefix, suffix, matching the order in which the
    // test compares the fields.
    PersonName expected;
    // Reports that something past the first group's five components was dropped or merged: a
    // second value after a backslash, a non-empty group after '=', or a sixth component.
    bool extra;
    bool cut;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class DicomName : public ::testing::TestWithParam<NameCase>
{};

// Only the first value's first group is read. "A^B^C^D^E^F" folds the sixth component into the
// suffix as "E F" and sets extra. "YAMADA^TARO==" leaves extra unset because the later groups are
// empty, and 80 'N's are cut to 64 with cut set.
TEST_P(DicomName, TakesTheFirstAlphabeticGroupsComponents)
{
    const NameCase c = GetParam();
    // Both flags start false, so a parser that never writes them can pass only the cases that
    // expect false.
    bool extra = false, cut = false;
    const PersonName name = dicomPersonName(c.value, &extra, &cut);
    EXPECT_EQ(name.family, c.expected.family);
    EXPECT_EQ(name.given, c.expected.given);
    EXPECT_EQ(name.middle, c.expected.middle);
    EXPECT_EQ(name.prefix, c.expected.prefix);
    EXPECT_EQ(name.suffix, c.expected.suffix);
    EXPECT_EQ(extra, c.extra);
    EXPECT_EQ(cut, c.cut);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DicomName,
    ::testing::Values(
        NameCase{"FamilyAndGiven",
                 QStringLiteral("SILVA^JOÃO CARLOS"),
                 {"SILVA", "JOÃO CARLOS", {}, {}, {}},
                 false,
                 false},
        NameCase{"AllFive",
                 QStringLiteral("SOUZA^MARIA^LUIZA^DRA.^FILHA"),
                 {"SOUZA", "MARIA", "LUIZA", "DRA.", "FILHA"},
                 false,
                 false},
        NameCase{"AsTheClinicWritesIt",
                 QStringLiteral("Maria Aparecida dos Santos^"),
                 {"Maria Aparecida dos Santos", {}, {}, {}, {}},
                 false,
                 false},
        NameCase{"IdeographicGroup",
                 QStringLiteral("YAMADA^TARO=山田^太郎"),
                 {"YAMADA", "TARO", {}, {}, {}},
                 true,
                 false},
        NameCase{"EmptyOtherGroups",
                 QStringLiteral("YAMADA^TARO=="),
                 {"YAMADA", "TARO", {}, {}, {}},
                 false,
                 false},
        NameCase{"SecondValue",
                 QStringLiteral("PEREZ^ANA\\OUTRA^PESSOA"),
                 {"PEREZ", "ANA", {}, {}, {}},
                 true,
                 false},
        NameCase{"SixComponents", QStringLiteral("A^B^C^D^E^F"), {"A", "B", "C", "D", "E F"}, true, false},
        NameCase{"Controls", QStringLiteral("ANA\x1b[31m^\x07"), {"ANA [31m", {}, {}, {}, {}}, false, false},
        NameCase{"TooLong",
                 QString(80, QLatin1Char('N')),
                 {QString(64, QLatin1Char('N')), {}, {}, {}, {}},
                 false,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DicomName, ShowsAsTheClinicWritesNames)
{
    const PersonName name{QStringLiteral("SOUZA"),
                          QStringLiteral("MARIA"),
                          QStringLiteral("LUIZA"),
                          QStringLiteral("DRA."),
                          {}};
    // displayName joins prefix, given, middle and family with single spaces and leaves out the
    // empty suffix.
    EXPECT_EQ(name.displayName(), QStringLiteral("DRA. MARIA LUIZA SOUZA"));
    // Free text becomes a family-only value. The inner caret turns into a space, the backslash and
    // '=' do not survive, and one '^' is appended. Empty input stays empty and gains no caret.
    EXPECT_EQ(dicomPersonNameValue(QStringLiteral("Dr. Otávio^Reis\\=")), QStringLiteral("Dr. Otávio Reis^"));
    EXPECT_EQ(dicomPersonNameValue(QString()), QString());
}

TEST(DicomDateTime, ReadsOnlyRealDatesAndTimes)
{
    // Only an 8-digit YYYYMMDD that names a real calendar date is read. Month 13 and the dashed
    // form both give an invalid QDate.
    EXPECT_EQ(dicomDate(QStringLiteral("19580502")), QDate(1958, 5, 2));
    EXPECT_FALSE(dicomDate(QStringLiteral("19991340")).isValid());
    EXPECT_FALSE(dicomDate(QStringLiteral("1958-05-02")).isValid());
    EXPECT_EQ(dicomTime(QStringLiteral("0830")), QTime(8, 30));
    // HH, HHMM and HHMMSS are read, and the fraction is dropped: "083015.123" gives 08:30:15 with
    // zero milliseconds. "2561" is out of range and the colon form is refused.
    EXPECT_EQ(dicomTime(QStringLiteral("083015.123")), QTime(8, 30, 15));
    EXPECT_EQ(dicomTime(QStringLiteral("10")), QTime(10, 0));
    EXPECT_FALSE(dicomTime(QStringLiteral("2561")).isValid());
    EXPECT_FALSE(dicomTime(QStringLiteral("08:30")).isValid());
}

} // namespace
} // namespace quorvex
