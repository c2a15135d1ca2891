#include "export/dicomecgwriter.h"

#include "export/exportfile.h"
#include "export/leadcodes.h"
#include "export/resultcodes.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <vector>

namespace quorvex {

namespace {

constexpr int kUidSize = 100;
constexpr int kShortStringLength = 16; // SH

OFString text(const QString& s)
{
    return OFString(s.toUtf8().constData());
}

// A person's name as typed goes whole into the family-name component; the closing '^' marks it as
// a component name rather than the free-form name of old files.
OFString personName(const QString& name)
{
    return name.isEmpty() ? OFString() : text(name + QLatin1Char('^'));
}

OFString newUid(const char* root)
{
    char uid[kUidSize];
    return OFString(dcmGenerateUniqueIdentifier(uid, root));
}

// Builds the data set, remembering the first refusal of the library.
class DicomEcgBuilder
{
public:
    explicit DicomEcgBuilder(const ExportExam& exam) : m_exam(exam) {}

    OFCondition build(DcmDataset& ds)
    {
        // The study's date stays empty when the collection date is not known; the content and
        // acquisition times, which must be there, then show the placeholder every format shows.
        const QDateTime at = m_exam.startTime();
        const OFString date = text(at.toString(QStringLiteral("yyyyMMdd")));
        const OFString time = text(at.toString(QStringLiteral("HHmmss")));
        const bool known = m_exam.recordedAt.isValid();
        const QDateTime now = QDateTime::currentDateTime();

        // SOP common
        put(ds, DCM_SpecificCharacterSet, "ISO_IR 192");
        put(ds, DCM_SOPClassUID, UID_TwelveLeadECGWaveformStorage);
        put(ds, DCM_SOPInstanceUID, newUid(SITE_INSTANCE_UID_ROOT));
        put(ds, DCM_InstanceCreationDate, text(now.toString(QStringLiteral("yyyyMMdd"))));
        put(ds, DCM_InstanceCreationTime, text(now.toString(QStringLiteral("HHmmss"))));

        // Patient
        put(ds, DCM_PatientName, personName(m_exam.patientName));
        put(ds, DCM_PatientID, text(m_exam.patientId));
        put(ds, DCM_PatientBirthDate,
            m_exam.birthDate.isValid() ? text(m_exam.birthDate.toString(QStringLiteral("yyyyMMdd")))
                                       : OFString());
        put(ds, DCM_PatientSex,
            m_exam.sex == PatientSex::Male     ? "M"
            : m_exam.sex == PatientSex::Female ? "F"
                                               : "O");

        // General study and patient study
        put(ds, DCM_StudyInstanceUID, newUid(SITE_STUDY_UID_ROOT));
        put(ds, DCM_StudyDate, known ? date : OFString());
        put(ds, DCM_StudyTime, known ? time : OFString());
        put(ds, DCM_ReferringPhysicianName, personName(m_exam.requestingPhysician));
        put(ds, DCM_StudyID, text(m_exam.examNumber.left(kShortStringLength)));
        put(ds, DCM_AccessionNumber, "");
        put(ds, DCM_StudyDescription, "ECG de repouso, 12 derivações");
        if (!m_exam.reportingPhysician.isEmpty())
            put(ds, DCM_NameOfPhysiciansReadingStudy, personName(m_exam.reportingPhysician));
        if (m_exam.age && *m_exam.age < 1000) {
            const char unit = m_exam.ageUnit == AgeUnit::Years    ? 'Y'
                              : m_exam.ageUnit == AgeUnit::Months ? 'M'
                                                                  : 'D';
            put(ds, DCM_PatientAge,
                text(QStringLiteral("%1%2").arg(*m_exam.age, 3, 10, QLatin1Char('0')).arg(unit)));
        }
        if (m_exam.heightCm)
            put(ds, DCM_PatientSize, text(QString::number(*m_exam.heightCm / 100.0, 'f', 2)));
        if (m_exam.weightKg)
            put(ds, DCM_PatientWeight, text(QString::number(*m_exam.weightKg, 'g', 6)));
        if (!m_exam.clinicalData.isEmpty())
            put(ds, DCM_AdditionalPatientHistory, text(m_exam.clinicalData));

        // General series and equipment
        put(ds, DCM_Modality, "ECG");
        put(ds, DCM_SeriesInstanceUID, newUid(SITE_SERIES_UID_ROOT));
        put(ds, DCM_SeriesNumber, "1");
        if (!m_exam.recordedBy.isEmpty())
            put(ds, DCM_OperatorsName, personName(m_exam.recordedBy));
        put(ds, DCM_Manufacturer, "");
        put(ds, DCM_SoftwareVersions, "Quorvex");

        // Waveform identification
        put(ds, DCM_InstanceNumber, "1");
        put(ds, DCM_ContentDate, date);
        put(ds, DCM_ContentTime, time);
        put(ds, DCM_AcquisitionDateTime, date + time);

        waveform(ds);
        check(ds.insertEmptyElement(DCM_AcquisitionContextSequence));
        annotations(ds);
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

    void putNumber(DcmItem& item, const DcmTagKey& tag, Uint16 value)
    {
        check(item.putAndInsertUint16(tag, value));
    }

    void putCode(DcmItem& parent, const DcmTagKey& sequence, const char* value, const char* scheme,
                 const char* meaning)
    {
        DcmItem* code = nullptr;
        check(parent.findOrCreateSequenceItem(sequence, code, -2));
        if (code == nullptr)
            return;
        put(*code, DCM_CodeValue, value);
        put(*code, DCM_CodingSchemeDesignator, scheme);
        put(*code, DCM_CodeMeaning, meaning);
    }

    void waveform(DcmDataset& ds)
    {
        DcmItem* group = nullptr;
        check(ds.findOrCreateSequenceItem(DCM_WaveformSequence, group, -2));
        if (group == nullptr)
            return;
        put(*group, DCM_WaveformOriginality, "ORIGINAL");
        putNumber(*group, DCM_NumberOfWaveformChannels, kLeadCount);
        check(group->putAndInsertUint32(DCM_NumberOfWaveformSamples, Uint32(m_exam.frames)));
        put(*group, DCM_SamplingFrequency, text(QString::number(kSamplesPerSecond)));
        put(*group, DCM_MultiplexGroupLabel, "RHYTHM");

        const OFString sensitivity = text(QString::number(m_exam.microvoltsPerCount()));
        for (const LeadCode& code : kLeadCodes) {
            DcmItem* channel = nullptr;
            check(group->findOrCreateSequenceItem(DCM_ChannelDefinitionSequence, channel, -2));
            if (channel == nullptr)
                return;
            put(*channel, DCM_ChannelLabel, code.label);
            const OFString mdc = text(QStringLiteral("2:%1").arg(code.mdcCode));
            putCode(*channel, DCM_ChannelSourceSequence, mdc.c_str(), "MDC", code.meaning);
            put(*channel, DCM_ChannelSensitivity, sensitivity);
            putCode(*channel, DCM_ChannelSensitivityUnitsSequence, "uV", "UCUM", "microvolt");
            put(*channel, DCM_ChannelSensitivityCorrectionFactor, "1");
            put(*channel, DCM_ChannelBaseline, "0");
            put(*channel, DCM_ChannelSampleSkew, "0");
            putNumber(*channel, DCM_WaveformBitsStored, 16);
        }
        putNumber(*group, DCM_WaveformBitsAllocated, 16);
        put(*group, DCM_WaveformSampleInterpretation, "SS");

        // Samples interleaved by time: every channel's sample i, then every channel's sample i + 1.
        std::vector<Uint16> data(std::size_t(m_exam.frames) * kLeadCount);
        for (int i = 0; i < m_exam.frames; ++i)
            for (int k = 0; k < kLeadCount; ++k)
                data[std::size_t(i) * kLeadCount + k] = Uint16(m_exam.sample(leadAt(k), i));
        auto* element = new DcmOtherByteOtherWord(DcmTag(DCM_WaveformData, EVR_OW));
        check(element->putUint16Array(data.data(), static_cast<unsigned long>(data.size())));
        check(group->insert(element, true));
    }

    void annotation(DcmDataset& ds, const QString& value, int group)
    {
        DcmItem* item = nullptr;
        check(ds.findOrCreateSequenceItem(DCM_WaveformAnnotationSequence, item, -2));
        if (item == nullptr)
            return;
        put(*item, DCM_UnformattedTextValue, text(value));
        // Multiplex group 1, channel 0: every channel of the group.
        const Uint16 everyChannel[] = {1, 0};
        check(item->putAndInsertUint16Array(DCM_ReferencedWaveformChannels, everyChannel, 2));
        putNumber(*item, DCM_AnnotationGroupNumber, Uint16(group));
    }

    void annotations(DcmDataset& ds)
    {
        for (int i = 0; i < kIntervalCount; ++i) {
            const ExportResult& result = m_exam.results[i];
            if (!result.text.isEmpty())
                annotation(ds, QString::fromLatin1(kResultCodes[i].label) + QLatin1Char(' ') + result.text,
                           1);
        }
        if (!m_exam.reportText.isEmpty())
            annotation(ds, m_exam.reportText, 2);
    }

    const ExportExam& m_exam;
    OFCondition m_status = EC_Normal;
};

} // namespace

Result<ExportFailure> dicomEcgBytes(const ExportExam& exam, QByteArray& bytes)
{
    if (Result<ExportFailure> check = checkExportable(exam); !check)
        return check;
    DcmFileFormat file;
    OFCondition status = DicomEcgBuilder(exam).build(*file.getDataset());
    if (status.bad())
        return {ExportFailure::Encoding, QString::fromUtf8(status.text())};

    // The library writes in pieces into a fixed buffer; each piece is taken out as it fills.
    std::vector<char> buffer(64 * 1024);
    DcmOutputBufferStream stream(buffer.data(), offile_off_t(buffer.size()));
    bytes.clear();
    file.transferInit();
    do {
        status = file.write(stream, EXS_LittleEndianExplicit, EET_ExplicitLength, nullptr);
        void* piece = nullptr;
        offile_off_t length = 0;
        stream.flushBuffer(piece, length);
        bytes.append(static_cast<const char*>(piece), qsizetype(length));
    } while (status == EC_StreamNotifyClient);
    file.transferEnd();
    if (status.bad())
        return {ExportFailure::Encoding, QString::fromUtf8(status.text())};
    return {};
}

Result<ExportFailure> writeDicomEcg(const ExportExam& exam, const QString& path)
{
    QByteArray bytes;
    if (Result<ExportFailure> built = dicomEcgBytes(exam, bytes); !built)
        return built;
    return saveExportFile(path, bytes);
}

} // namespace quorvex
