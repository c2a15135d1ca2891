#include "pdfpage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace quorvex::testing {

namespace {

constexpr qreal kMillimetresPerPoint = 25.4 / 72.0;

// The body of object `number`'s stream, inflated when it is compressed.
QByteArray objectStream(const QByteArray& pdf, int number)
{
    const QByteArray head = "\n" + QByteArray::number(number) + " 0 obj";
    const qsizetype obj = pdf.indexOf(head);
    if (obj < 0)
        return {};
    qsizetype start = pdf.indexOf("stream", obj);
    const qsizetype dictEnd = start;
    start += 6;
    if (pdf[start] == '\r')
        ++start;
    if (pdf[start] == '\n')
        ++start;
    const qsizetype end = pdf.indexOf("endstream", start);
    QByteArray body = pdf.mid(start, end - start);
    if (!pdf.mid(obj, dictEnd - obj).contains("/FlateDecode"))
        return body;
    // zlib data behind the four bytes of expected length that qUncompress reads (a guess it grows).
    const quint32 guess = quint32(body.size()) * 8;
    const char size[4] = {char(guess >> 24), char(guess >> 16), char(guess >> 8), char(guess)};
    return qUncompress(QByteArray(size, 4) + body);
}

// Tokens of a content stream: numbers, names, strings and operators.
class ContentLexer
{
public:
    explicit ContentLexer(const QByteArray& bytes) : m_b(bytes) {}

    // Operator tokens with the numbers before them; strings, names and arrays count as operands
    // without a value.
    bool next(QByteArray& op, std::vector<double>& numbers)
    {
        numbers.clear();
        for (;;) {
            skipBlank();
            if (m_pos >= m_b.size())
                return false;
            const char c = m_b[m_pos];
            if (c == '(') {
                skipLiteral();
            } else if (c == '<' && peek(1) == '<') {
                m_pos += 2;
            } else if (c == '>' && peek(1) == '>') {
                m_pos += 2;
            } else if (c == '<') {
                m_pos = m_b.indexOf('>', m_pos) + 1;
            } else if (c == '[' || c == ']') {
                ++m_pos;
            } else if (c == '/') {
                ++m_pos;
                while (m_pos < m_b.size() && !isDelimiter(m_b[m_pos]))
                    ++m_pos;
            } else {
                const qsizetype start = m_pos;
                while (m_pos < m_b.size() && !isDelimiter(m_b[m_pos]))
                    ++m_pos;
                const QByteArray word = m_b.mid(start, m_pos - start);
                bool isNumber = false;
                const double v = word.toDouble(&isNumber);
                if (isNumber) {
                    numbers.push_back(v);
                } else {
                    op = word;
                    return true;
                }
            }
        }
    }

private:
    static bool isDelimiter(char c)
    {
        return std::isspace(static_cast<unsigned char>(c)) || QByteArrayView("()<>[]{}/%").contains(c);
    }
    char peek(int ahead) const { return m_pos + ahead < m_b.size() ? m_b[m_pos + ahead] : '\0'; }
    void skipBlank()
    {
        while (m_pos < m_b.size()) {
            if (m_b[m_pos] == '%') {
                while (m_pos < m_b.size() && m_b[m_pos] != '\n')
                    ++m_pos;
            } else if (std::isspace(static_cast<unsigned char>(m_b[m_pos]))) {
                ++m_pos;
            } else {
                return;
            }
        }
    }
    void skipLiteral()
    {
        int depth = 0;
        for (; m_pos < m_b.size(); ++m_pos) {
            const char c = m_b[m_pos];
            if (c == '\\') {
                ++m_pos;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                ++m_pos;
                return;
            }
        }
    }

    const QByteArray& m_b;
    qsizetype m_pos = 0;
};

struct GraphicsState
{
    QTransform ctm;
    double width = 1;
    QRgb colour = qRgb(0, 0, 0);
};

} // namespace

QSizeF pdfPageSize(const QByteArray& pdf)
{
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+"
                                                            "([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    const auto m = mediaBox.match(QString::fromLatin1(pdf));
    if (!m.hasMatch())
        return {};
    return QSizeF((m.captured(3).toDouble() - m.captured(1).toDouble()) * kMillimetresPerPoint,
                  (m.captured(4).toDouble() - m.captured(2).toDouble()) * kMillimetresPerPoint);
}

std::vector<PdfStroke> pdfStrokes(const QByteArray& pdf)
{
    static const QRegularExpression contents(QStringLiteral("/Contents\\s+(\\d+)\\s+0\\s+R"));
    const auto m = contents.match(QString::fromLatin1(pdf));
    EXPECT_TRUE(m.hasMatch()) << "no page contents";
    if (!m.hasMatch())
        return {};
    const QByteArray stream = objectStream(pdf, m.captured(1).toInt());
    const qreal pageHeight = pdfPageSize(pdf).height() / kMillimetresPerPoint;
    // From user space (points, y upwards) to page millimetres (y downwards).
    const QTransform toPage(kMillimetresPerPoint, 0, 0, -kMillimetresPerPoint, 0,
                            pageHeight * kMillimetresPerPoint);

    std::vector<PdfStroke> strokes;
    std::vector<GraphicsState> saved;
    GraphicsState gs;
    std::vector<std::vector<QPointF>> path;
    ContentLexer lexer(stream);
    QByteArray op;
    std::vector<double> n;
    auto point = [&](double x, double y) { return toPage.map(gs.ctm.map(QPointF(x, y))); };
    while (lexer.next(op, n)) {
        if (op == "q") {
            saved.push_back(gs);
        } else if (op == "Q" && !saved.empty()) {
            gs = saved.back();
            saved.pop_back();
        } else if (op == "cm" && n.size() == 6) {
            gs.ctm = QTransform(n[0], n[1], n[2], n[3], n[4], n[5]) * gs.ctm;
        } else if (op == "w" && n.size() == 1) {
            gs.width = n[0];
        } else if ((op == "RG" || op == "SC" || op == "SCN") && n.size() == 3) {
            gs.colour = qRgb(qRound(n[0] * 255), qRound(n[1] * 255), qRound(n[2] * 255));
        } else if (op == "G" && n.size() == 1) {
            gs.colour = qRgb(qRound(n[0] * 255), qRound(n[0] * 255), qRound(n[0] * 255));
        } else if (op == "m" && n.size() == 2) {
            path.push_back({point(n[0], n[1])});
        } else if ((op == "l" && n.size() == 2) || (op == "c" && n.size() == 6) ||
                   ((op == "v" || op == "y") && n.size() == 4)) {
            if (!path.empty())
                path.back().push_back(point(n[n.size() - 2], n[n.size() - 1]));
        } else if (op == "h") {
            if (!path.empty() && !path.back().empty())
                path.back().push_back(path.back().front());
        } else if (op == "re" && n.size() == 4) {
            path.push_back({point(n[0], n[1]), point(n[0] + n[2], n[1]), point(n[0] + n[2], n[1] + n[3]),
                            point(n[0], n[1] + n[3]), point(n[0], n[1])});
        } else if (op == "S" || op == "s" || op == "B" || op == "B*" || op == "b" || op == "b*") {
            const qreal scale = std::sqrt(std::abs(gs.ctm.determinant()));
            strokes.push_back({gs.colour, gs.width * scale * kMillimetresPerPoint, path});
            path.clear();
        } else if (op == "f" || op == "F" || op == "f*" || op == "n") {
            path.clear();
        }
    }
    return strokes;
}

QByteArray popplerOutput(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForStarted()) << tool.toStdString() << " is missing (Debian package poppler-utils)";
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

std::vector<PdfWord> pdfWords(const QString& path)
{
    const QString html = QString::fromUtf8(
        popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({text, QRectF(topLeft * kMillimetresPerPoint, bottomRight * kMillimetresPerPoint)});
    }
    return words;
}

} // namespace quorvex::testing
