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
    domain::Recording recording;
    ExamData exam;
    PointTable points;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!readExamFile(bytes, exam, points, recording))
        return 0;

    const QByteArray first = buildExamFile(exam, points, recording);
    ExamData again;
    PointTable againPoints;
    if (!readExamFile(first, again, againPoints, recording))
        std::abort();
    if (againPoints != points || headerOf(buildExamFile(again, againPoints, recording)) != headerOf(first))
        std::abort();
    return 0;
}
