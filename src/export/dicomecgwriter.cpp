#include "export/dicomecgwriter.h"

#include "export/dicomvalue.h"
#include "export/exportfile.h"
#include "export/leadcodes.h"
#include "export/resultcodes.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <optional>
#include <utility>
#include <vector>

namespace quorvex {

namespace {

constexpr int kUidSize = 100;

OFString text(const QString& s)
{
    return OFString(s.toUtf8().constData());
}

OFString text(const QByteArray& bytes)
{
    return OFString(bytes.constData(), size_t(bytes.size()));
}

// The representations of the tags that carry typed texts, as the data dictionary gives them.
constexpr std::pair<DcmEVR, DicomVr> kTypedVrs[] = {
    {EVR_PN, DicomVr::PN}, {EVR_LO, DicomVr::LO}, {EVR_SH, DicomVr::SH},
    {EVR_ST, DicomVr::ST}, {EVR_LT, DicomVr::LT},
};

std::optional<DicomVr> typedVr(const DcmTagKey& tag)
{
    const DcmEVR evr = DcmTag(tag).getEVR();
    for (const auto& [dictionary, vr] : kTypedVrs)
        if (dictionary == evr)
            return vr;
    return std::nullopt;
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
        putTyped(ds, DCM_PatientName, m_exam.patientName);
        putTyped(ds, DCM_PatientID, m_exam.patientId);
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
        putTyped(ds, DCM_ReferringPhysicianName, m_exam.requestingPhysician);
        putTyped(ds, DCM_StudyID, m_exam.examNumber);
        put(ds, DCM_AccessionNumber, "");
        put(ds, DCM_StudyDescription, "ECG de repouso, 12 derivações");
        if (!m_exam.reportingPhysician.isEmpty())
            putTyped(ds, DCM_NameOfPhysiciansReadingStudy, m_exam.reportingPhysician);
        if (m_exam.age && *m_exam.age < 1000) {
            const char unit = m_exam.ageUnit == AgeUnit::Years    ? 'Y'
                              : m_exam.ageUnit == AgeUnit::Months ? 'M'
                                                                  : 'D';
            put(ds, DCM_PatientAge,
                text(QStringLiteral("%1%2").arg(*m_exam.age, 3, 10, QLatin1Char('0')).arg(unit)));
        }
        if (m_exam.heightCm)
            putDecimal(ds, DCM_PatientSize, *m_exam.heightCm / 100.0, 'f', 2);
        if (m_exam.weightKg)
            putDecimal(ds, DCM_PatientWeight, *m_exam.weightKg, 'g', 6);
        if (!m_exam.clinicalData.isEmpty())
            putTyped(ds, DCM_AdditionalPatientHistory, m_exam.clinicalData);

        // General series and equipment
        put(ds, DCM_Modality, "ECG");
        put(ds, DCM_SeriesInstanceUID, newUid(SITE_SERIES_UID_ROOT));
        put(ds, DCM_SeriesNumber, "1");
        if (!m_exam.recordedBy.isEmpty())
            putTyped(ds, DCM_OperatorsName, m_exam.recordedBy);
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

    // What was typed about the exam, made valid for the tag's representation: no delimiter or
    // control character, within its length (a person's name as typed goes whole into the
    // family-name component, closed by "^" that marks it as a component name).
    void putTyped(DcmItem& item, const DcmTagKey& tag, const QString& value)
    {
        const std::optional<DicomVr> vr = typedVr(tag);
        if (!vr) {
            check(EC_InvalidVR);
            return;
        }
        put(item, tag, text(dicomText(value, *vr)));
    }

    // A number, left out when it has no valid decimal string.
    void putDecimal(DcmItem& item, const DcmTagKey& tag, double value, char format, int precision)
    {
        if (const std::optional<QByteArray> decimal = dicomDecimal(value, format, precision))
            put(item, tag, text(*decimal));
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

    void annotation(DcmDataset& ds, const QByteArray& value, int group)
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
                annotation(
                    ds,
                    dicomText(QString::fromLatin1(kResultCodes[i].label) + QLatin1Char(' ') + result.text,
                              DicomVr::ST),
                    1);
        }
        // A report longer than one text value goes out in several, in order.
        for (const QByteArray& piece : dicomTextPieces(m_exam.reportText, DicomVr::ST))
            annotation(ds, piece, 2);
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
