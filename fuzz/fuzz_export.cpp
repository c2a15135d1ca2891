#include "acquisition/capturepipeline.h"
#include "export/aecgwriter.h"
#include "export/dicomecgwriter.h"
#include "export/dicomvalue.h"
#include "export/edfwriter.h"
#include "export/exportexambuilder.h"
#include "export/scpecgwriter.h"
#include "storage/examfile.h"

#include <QUuid>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to the standard exports the way `convert` does: as an exam file (in a
// fuzzing build its checksums are skipped), then into every format. Every typed text also goes
// straight through the DICOM value rules. Nothing may crash, no DICOM value may pass its limit or
// keep a delimiter, the EDF+ header stays printable ASCII and the aECG stays well-formed XML.
namespace {

using namespace quorvex;

void checkDicomValues(const QString& text)
{
    for (const DicomValueRule& rule : kDicomValueRules) {
        if (rule.vr == DicomVr::DS)
            continue;
        const QByteArray value = dicomText(text, rule.vr);
        if (value.size() > rule.maxBytes)
            std::abort();
        if (!rule.lineBreaks && (value.contains('\\') || value.contains('\n') || value.contains('\0')))
            std::abort();
        if (rule.vr == DicomVr::PN && (value.contains('=') || value.count('^') > 1))
            std::abort();
        for (const QByteArray& piece : dicomTextPieces(text, rule.vr))
            if (piece.isEmpty() || piece.size() > rule.maxBytes)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CapturePipeline capture;
    const LeadSamples& samples = capture.samples();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkDicomValues(QString::fromUtf8(bytes.left(4096)));
    const ResultOf<ExamFileContents, StorageFailure> read = readExamFile(bytes);
    if (!read)
        return 0;
    capture.clearSamples();
    capture.loadRecording(read.value().recording);
    const ExportExam e = buildExportExam(read.value().exam, samples);
    for (const QString& text : {e.patientName, e.patientId, e.examNumber, e.reportText, e.clinicalData})
        checkDicomValues(text);
    if (e.frames <= 0 || e.countsPerMillivolt() == 0)
        return 0;

    QByteArray dicom;
    if (!dicomEcgBytes(e, dicom))
        std::abort();
    (void)scpEcgBytes(e);
    const QByteArray edf = edfBytes(e);
    for (qsizetype i = 0; i < 256; ++i)
        if (edf[i] < 32 || edf[i] > 126)
            std::abort();
    QXmlStreamReader xml(aecgBytes(e, QUuid()));
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        std::abort();
    return 0;
}
