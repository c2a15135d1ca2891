#include "capture/leadsamples.h"
#include "measurement/pointtable.h"
#include "storage/examdata.h"
#include "storage/examfile.h"

#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to the exam-file reader (in a fuzzing build it skips the checksum
// comparisons). A file it takes is written again; the writer's output must be taken too, and
// writing what was read from it must give the same header.
namespace {

QByteArray headerOf(const QByteArray& file)
{
    const qsizetype second = file.indexOf('\n') + 1;
    const qsizetype start = file.indexOf('\n', second) + 1;
    return file.mid(start, file.mid(6).toInt());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quorvex;
    static LeadSamples samples;
    ExamData exam;
    PointTable points;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!readExamFile(bytes, exam, points, samples))
        return 0;

    const QByteArray first = buildExamFile(exam, points, samples);
    ExamData again;
    PointTable againPoints;
    if (!readExamFile(first, again, againPoints, samples))
        std::abort();
    if (againPoints != points || headerOf(buildExamFile(again, againPoints, samples)) != headerOf(first))
        std::abort();
    return 0;
}
