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
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ResultOf<ExamFileContents, StorageFailure> read = readExamFile(bytes);
    if (!read)
        return 0;

    const QByteArray first = buildExamFile(read.value().exam, read.value().recording);
    const ResultOf<ExamFileContents, StorageFailure> again = readExamFile(first);
    if (!again)
        std::abort();
    const domain::Exam& exam = again.value().exam;
    if (exam.measurements.points != read.value().exam.measurements.points ||
        headerOf(buildExamFile(exam, again.value().recording)) != headerOf(first))
        std::abort();
    return 0;
}
