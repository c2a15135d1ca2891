#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvex::testing {

// What a PDF file's single page holds, read back from the file: its size, the lines it strokes
// (from its content stream) and the words poppler finds on it. Coordinates are millimetres from
// the page's top-left corner, y downwards.
struct PdfStroke
{
    QRgb colour = 0;
    qreal width = 0; // millimetres
    std::vector<std::vector<QPointF>> subpaths;
};

struct PdfWord
{
    QString text;
    QRectF box;
};

// The page size in millimetres, from the page's media box.
QSizeF pdfPageSize(const QByteArray& pdf);
// Every stroke of the page's content stream, with the pen width and colour in force.
std::vector<PdfStroke> pdfStrokes(const QByteArray& pdf);

// Runs a poppler tool on the file and gives its standard output; fails the test when the tool is
// missing or fails.
QByteArray popplerOutput(const QString& tool, const QStringList& args);
// The words with their boxes (`pdftotext -bbox`).
std::vector<PdfWord> pdfWords(const QString& path);

} // namespace quorvex::testing
