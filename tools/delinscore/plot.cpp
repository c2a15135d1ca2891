/*
 * Draws the twelve leads of one stretch of a recording into an image and saves it to `path`. Each
 * lead gets its own 110-pixel row, centred on that lead's median over the stretch. Reference
 * points are drawn as ticks above the trace and found points as ticks below it, one colour per
 * fiducial. Both sets come from the same BeatPoints vectors that Score::add compares, so the
 * picture shows the same beats the score judges.
 */
#include "plot.h"

#include "capture/leadsamples.h"

#include <QImage>
#include <QPainter>

namespace quorvex::scoring {

bool plotRecording(const LeadSamples& samples, int from, int to, const std::vector<BeatPoints>& reference,
                   const std::vector<BeatPoints>& found, const QString& path, int kPixelsPerSample)
{
    constexpr int kRow = 110;
    // There is a 20-pixel margin on each side; for example, 450 samples at the default 3 pixels
    // per sample give 1390 pixels of width. The height is 12 rows of 110 pixels plus 20.
    const int width = (to - from) * kPixelsPerSample + 40;
    QImage image(width, 12 * kRow + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QColor colours[kFiducials] = {Qt::darkGreen, Qt::green, Qt::blue, Qt::cyan,
                                        Qt::magenta,   Qt::red,   Qt::black};
    // Maps a sample index to a pixel column: sample `from` lands at x = 20.
    const auto x = [&](double s) { return 20 + (s - from) * kPixelsPerSample; };
    // A grid line every 40 ms.
    p.setPen(QColor(235, 235, 235));
    // Coarse plots (5 pixels per sample or fewer) get a line every 10 samples; close-ups get one
    // every sample.
    for (int s = from; s < to; s += (kPixelsPerSample > 5 ? 1 : 10))
        p.drawLine(QPointF(x(s), 0), QPointF(x(s), image.height()));
    for (int k = 0; k < 12; ++k) {
        const int mid = 10 + k * kRow + kRow / 2;
        p.setPen(QColor(200, 200, 200));
        p.drawLine(QPointF(x(from), mid), QPointF(x(to), mid));
        // The lead's median is the middle of its row; 1 mV is 80 pixels.
        std::vector<int> v;
        for (int i = from; i < to; ++i)
            v.push_back(samples.sample(k, i));
        // The median is taken with nth_element on a copy of the lead's samples, so the caller
        // needs from < to; otherwise v is empty and v[0] is read.
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        const int centre = v[v.size() / 2];
        p.setPen(Qt::black);
        p.drawText(2, mid - 30, QString::fromLatin1(kLeadNames[std::size_t(k)].data()));
        // The vertical scale is 0.8 pixels per count, or 0.3 in close-ups, so tall QRS complexes
        // stay inside the 110-pixel row when zoomed.
        for (int i = from + 1; i < to; ++i)
            p.drawLine(
                QPointF(x(i - 1),
                        mid - (samples.sample(k, i - 1) - centre) * (kPixelsPerSample > 5 ? 0.3 : 0.8)),
                QPointF(x(i), mid - (samples.sample(k, i) - centre) * (kPixelsPerSample > 5 ? 0.3 : 0.8)));
        // colours is indexed in Fiducial order, so it needs exactly kFiducials entries in the same
        // order as the enum.
        for (int f = 0; f < kFiducials; ++f) {
            p.setPen(QPen(colours[f], 2));
            for (const BeatPoints& b : reference) {
                if (b.at[std::size_t(f)])
                    p.drawLine(QPointF(x(*b.at[std::size_t(f)]), mid - 50),
                               QPointF(x(*b.at[std::size_t(f)]), mid - 20));
            }
            for (const BeatPoints& b : found) {
                if (b.at[std::size_t(f)])
                    p.drawLine(QPointF(x(*b.at[std::size_t(f)]), mid + 20),
                               QPointF(x(*b.at[std::size_t(f)]), mid + 50));
            }
        }
    }
    p.end();
    // Returns QImage::save's result, so a folder that does not exist or cannot be written to gives
    // false.
    return image.save(path);
}

} // namespace quorvex::scoring
