#include "export/dicomstudy.h"

#include "export/dicomecgwriter.h"
#include "export/dicomreportwriter.h"
#include "export/dicomvalue.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>

namespace quorvex {

namespace {

OFString text(const QString& s)
{
    return OFString(s.toUtf8().constData());
}

// Puts the study's identity into the waveform the file export wrote.
OFCondition applyIdentity(DcmDataset& ds, const StudyIdentity& identity)
{
    OFCondition c = ds.putAndInsertOFStringArray(DCM_StudyInstanceUID, text(identity.studyInstanceUid));
    if (c.good())
        c = ds.putAndInsertOFStringArray(DCM_SeriesInstanceUID, text(identity.waveformSeriesUid));
    if (c.good())
        c = ds.putAndInsertOFStringArray(DCM_SOPInstanceUID, text(identity.waveformInstanceUid));
    if (c.good())
        c = ds.putAndInsertOFStringArray(DCM_AccessionNumber, text(identity.accessionNumber));
    // The order's texts by the rules the file export writes typed texts with (UTF-8 bytes counted).
    if (c.good() && !identity.referringPhysician.isEmpty())
        c = ds.putAndInsertOFStringArray(DCM_ReferringPhysicianName,
                                         dicomText(identity.referringPhysician, DicomVr::PN).constData());
    if (c.good() && !identity.studyDescription.isEmpty())
        c = ds.putAndInsertOFStringArray(DCM_StudyDescription,
                                         dicomText(identity.studyDescription, DicomVr::LO).constData());
    return c;
}

} // namespace

ResultOf<DicomStudyObjects, ExportFailure>
buildDicomStudy(const ExportExam& exam, const StudyIdentity& identity, const QByteArray& reportPdf)
{
    QByteArray exported;
    if (Result<ExportFailure> written = dicomEcgBytes(exam, exported); !written)
        return written;

    DcmFileFormat file;
    DcmInputBufferStream in;
    in.setBuffer(exported.constData(), offile_off_t(exported.size()));
    in.setEos();
    file.transferInit();
    OFCondition c = file.read(in, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    file.transferEnd();
    if (c.good())
        c = applyIdentity(*file.getDataset(), identity);
    DicomStudyObjects objects;
    if (c.good())
        c = dicomFileBytes(file, objects.waveform);
    if (c.bad())
        return {ExportFailure::Encoding, QString::fromUtf8(c.text())};

    if (!reportPdf.isEmpty()) {
        const Result<ExportFailure> report =
            dicomReportBytes(*file.getDataset(), identity, reportPdf, objects.report);
        if (!report)
            return report;
    }
    return objects;
}

} // namespace quorvex
