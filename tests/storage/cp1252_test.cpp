#include "storage/cp1252.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

struct CodecCase
{
    const char16_t* text;
    QByteArray bytes;
};

TEST(Cp1252, MapsBothWays)
{
    const CodecCase cases[] = {
        {u"Mês SÂT João", QByteArray("M\xEAs S\xC2T Jo\xE3o")},
        {u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ", QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E")},
        {u"‘’“”•–—˜™š›œžŸ", QByteArray("\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F")},
        // The five bytes the code page leaves undefined stand for the same code points.
        {u"\u0081\u008D\u008F\u0090\u009D", QByteArray("\x81\x8D\x8F\x90\x9D")},
        {u"\u00A0ÿ", QByteArray("\xA0\xFF")},
    };
    for (const CodecCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(toCp1252(text), c.bytes) << text.toStdString();
        EXPECT_EQ(fromCp1252(c.bytes), text) << text.toStdString();
    }
}

TEST(Cp1252, UnmappableCharacterBecomesOneQuestionMark)
{
    // A character outside the basic plane is one character, so one '?'.
    EXPECT_EQ(toCp1252(QString::fromUtf16(u"aΩ😀\u0080b")), QByteArray("a???b"));
    EXPECT_EQ(toCp1252(QString(QChar(0xD800))), QByteArray("?")); // lone surrogate
}

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all(256, 0);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = fromCp1252(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
}

} // namespace
} // namespace quorvex
