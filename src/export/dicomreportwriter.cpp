#include "export/dicomreportwriter.h"

#include <QDateTime>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <vector>

namespace quorvex {

namespace {

OFString text(const QString& s)
{
    return OFString(s.toUtf8().constData());
}

// The attributes of the patient and study modules (and the software that made them) that the
// report carries exactly as the waveform does.
const DcmTagKey kCopiedFromWaveform[] = {
    DCM_SpecificCharacterSet,
    DCM_PatientName,
    DCM_PatientID,
    DCM_PatientBirthDate,
    DCM_PatientSex,
    DCM_StudyInstanceUID,
    DCM_StudyDate,
    DCM_StudyTime,
    DCM_ReferringPhysicianName,
    DCM_StudyID,
    DCM_AccessionNumber,
    DCM_StudyDescription,
    DCM_NameOfPhysiciansReadingStudy,
    DCM_PatientAge,
    DCM_PatientSize,
    DCM_PatientWeight,
    DCM_AdditionalPatientHistory,
    DCM_Manufacturer,
    DCM_SoftwareVersions,
    DCM_AcquisitionDateTime,
};

class ReportBuilder
{
public:
    ReportBuilder(const DcmDataset& waveform, const StudyIdentity& identity, const QByteArray& pdf)
        : m_waveform(waveform), m_identity(identity), m_pdf(pdf)
    {}

    OFCondition build(DcmDataset& ds)
    {
        for (const DcmTagKey& tag : kCopiedFromWaveform) {
            DcmElement* element = nullptr;
            if (const_cast<DcmDataset&>(m_waveform).findAndGetElement(tag, element).good() &&
                element != nullptr)
                check(ds.insert(static_cast<DcmElement*>(element->clone()), true));
            else
                check(ds.insertEmptyElement(tag));
        }
        const QDateTime now = QDateTime::currentDateTime();
        const OFString date = text(now.toString(QStringLiteral("yyyyMMdd")));
        const OFString time = text(now.toString(QStringLiteral("HHmmss")));

        // SOP common
        put(ds, DCM_SOPClassUID, UID_EncapsulatedPDFStorage);
        put(ds, DCM_SOPInstanceUID, text(m_identity.reportInstanceUid));
        put(ds, DCM_InstanceCreationDate, date);
        put(ds, DCM_InstanceCreationTime, time);

        // Encapsulated document series and SC equipment: the page was made on this workstation.
        put(ds, DCM_Modality, "DOC");
        put(ds, DCM_SeriesInstanceUID, text(m_identity.reportSeriesUid));
        put(ds, DCM_SeriesNumber, "2");
        put(ds, DCM_ConversionType, "WSD");

        // Encapsulated document
        put(ds, DCM_InstanceNumber, "1");
        put(ds, DCM_ContentDate, date);
        put(ds, DCM_ContentTime, time);
        put(ds, DCM_BurnedInAnnotation, "YES"); // the page names the patient
        put(ds, DCM_DocumentTitle, "Laudo de ECG de repouso");
        check(ds.insertEmptyElement(DCM_ConceptNameCodeSequence));
        DcmItem* source = nullptr;
        check(ds.findOrCreateSequenceItem(DCM_SourceInstanceSequence, source, -2));
        if (source != nullptr) {
            put(*source, DCM_ReferencedSOPClassUID, UID_TwelveLeadECGWaveformStorage);
            put(*source, DCM_ReferencedSOPInstanceUID, text(m_identity.waveformInstanceUid));
        }
        put(ds, DCM_MIMETypeOfEncapsulatedDocument, "application/pdf");
        check(ds.putAndInsertUint32(DCM_EncapsulatedDocumentLength, Uint32(m_pdf.size())));
        // An OB value has an even length: an odd file gets a NUL byte, which the length above leaves out.
        QByteArray padded = m_pdf;
        if (padded.size() % 2 != 0)
            padded.append('\0');
        check(ds.putAndInsertUint8Array(DCM_EncapsulatedDocument,
                                        reinterpret_cast<const Uint8*>(padded.constData()),
                                        static_cast<unsigned long>(padded.size())));
        return m_status;
    }

private:
    void check(const OFCondition& c)
    {
        if (m_status.good() && c.bad())
            m_status = c;
    }

    void put(DcmItem& item, const DcmTagKey& tag, const OFString& value)
    {
        check(item.putAndInsertOFStringArray(tag, value));
    }

    const DcmDataset& m_waveform;
    const StudyIdentity& m_identity;
    const QByteArray& m_pdf;
    OFCondition m_status = EC_Normal;
};

} // namespace

OFCondition dicomFileBytes(DcmFileFormat& file, QByteArray& bytes)
{
    // The library writes in pieces into a fixed buffer; each piece is taken out as it fills.
    std::vector<char> buffer(64 * 1024);
    DcmOutputBufferStream stream(buffer.data(), offile_off_t(buffer.size()));
    bytes.clear();
    OFCondition status;
    file.transferInit();
    do {
        status = file.write(stream, EXS_LittleEndianExplicit, EET_ExplicitLength, nullptr, EGL_recalcGL,
                            EPD_noChange, 0, 0, 0, EWM_createNewMeta);
        void* piece = nullptr;
        offile_off_t length = 0;
        stream.flushBuffer(piece, length);
        bytes.append(static_cast<const char*>(piece), qsizetype(length));
    } while (status == EC_StreamNotifyClient);
    file.transferEnd();
    return status;
}

Result<ExportFailure> dicomReportBytes(const DcmDataset& waveform, const StudyIdentity& identity,
                                       const QByteArray& pdf, QByteArray& bytes)
{
    if (!pdf.startsWith("%PDF-"))
        return {ExportFailure::Encoding, QStringLiteral("o laudo não é um arquivo PDF")};
    DcmFileFormat file;
    OFCondition status = ReportBuilder(waveform, identity, pdf).build(*file.getDataset());
    if (status.good())
        status = dicomFileBytes(file, bytes);
    if (status.bad())
        return {ExportFailure::Encoding, QString::fromUtf8(status.text())};
    return {};
}

} // namespace quorvex
