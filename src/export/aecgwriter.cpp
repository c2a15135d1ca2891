#include "export/aecgwriter.h"

#include "export/exportfile.h"
#include "export/leadcodes.h"
#include "export/plaintext.h"
#include "export/resultcodes.h"

#include <QXmlStreamWriter>

namespace quorvex {

namespace {

const QString kActCodeSystem = QStringLiteral("2.16.840.1.113883.5.4");
const QString kMdcCodeSystem = QStringLiteral("2.16.840.1.113883.6.24");
const QString kGenderCodeSystem = QStringLiteral("2.16.840.1.113883.5.1");
const QString kCptCodeSystem = QStringLiteral("2.16.840.1.113883.6.12");
// A patient identifier is kept to the length other systems hold (the DICOM patient ID's 64).
constexpr int kMaxIdentifierLength = 64;

class AecgDocument
{
public:
    AecgDocument(const ExportExam& exam, QByteArray& out) : m_exam(exam), m_xml(&out)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(1);
    }

    void write(const QUuid& documentId)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("AnnotatedECG"));
        m_xml.writeDefaultNamespace(QStringLiteral("urn:hl7-org:v3"));
        m_xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                             QStringLiteral("xsi"));
        m_xml.writeAttribute(QStringLiteral("classCode"), QStringLiteral("OBS"));
        m_xml.writeAttribute(QStringLiteral("moodCode"), QStringLiteral("EVN"));
        id(documentId);
        code(QStringLiteral("93000"), kCptCodeSystem, QStringLiteral("CPT-4"));
        effectiveTime();
        subject();
        series();
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void id(const QUuid& uuid)
    {
        m_xml.writeEmptyElement(QStringLiteral("id"));
        m_xml.writeAttribute(QStringLiteral("root"), uuid.toString(QUuid::WithoutBraces));
    }

    void code(const QString& value, const QString& system, const QString& systemName = {})
    {
        m_xml.writeEmptyElement(QStringLiteral("code"));
        m_xml.writeAttribute(QStringLiteral("code"), value);
        m_xml.writeAttribute(QStringLiteral("codeSystem"), system);
        if (!systemName.isEmpty())
            m_xml.writeAttribute(QStringLiteral("codeSystemName"), systemName);
    }

    QDateTime start() const { return m_exam.startTime(); }

    static QString timeStamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyyMMddHHmmss.zzz")); }

    void effectiveTime()
    {
        m_xml.writeStartElement(QStringLiteral("effectiveTime"));
        m_xml.writeEmptyElement(QStringLiteral("low"));
        m_xml.writeAttribute(QStringLiteral("value"), timeStamp(start()));
        m_xml.writeEmptyElement(QStringLiteral("high"));
        const qint64 durationMs = qint64(m_exam.frames) * 1000 / kSamplesPerSecond;
        m_xml.writeAttribute(QStringLiteral("value"), timeStamp(start().addMSecs(durationMs)));
        m_xml.writeEndElement();
    }

    // componentOf/timepointEvent/componentOf/subjectAssignment: who the recording is of.
    void subject()
    {
        m_xml.writeStartElement(QStringLiteral("componentOf"));
        m_xml.writeStartElement(QStringLiteral("timepointEvent"));
        m_xml.writeStartElement(QStringLiteral("componentOf"));
        m_xml.writeStartElement(QStringLiteral("subjectAssignment"));
        m_xml.writeStartElement(QStringLiteral("subject"));
        m_xml.writeStartElement(QStringLiteral("trialSubject"));
        m_xml.writeEmptyElement(QStringLiteral("id"));
        // The extension is always written: a reader that finds none (BioSig) fails on the file.
        const QString patientId =
            textPrefix(printableText(m_exam.patientId, LineBreaks::None), kMaxIdentifierLength).trimmed();
        if (patientId.isEmpty())
            m_xml.writeAttribute(QStringLiteral("nullFlavor"), QStringLiteral("NI"));
        m_xml.writeAttribute(QStringLiteral("extension"), patientId);
        m_xml.writeStartElement(QStringLiteral("subjectDemographicPerson"));
        if (const QString name = printableText(m_exam.patientName, LineBreaks::None); !name.isEmpty())
            m_xml.writeTextElement(QStringLiteral("name"), name);
        m_xml.writeEmptyElement(QStringLiteral("administrativeGenderCode"));
        const char* gender = m_exam.sex == PatientSex::Male     ? "M"
                             : m_exam.sex == PatientSex::Female ? "F"
                                                                : "UN";
        m_xml.writeAttribute(QStringLiteral("code"), QString::fromLatin1(gender));
        m_xml.writeAttribute(QStringLiteral("codeSystem"), kGenderCodeSystem);
        if (m_exam.birthDate.isValid()) {
            m_xml.writeEmptyElement(QStringLiteral("birthTime"));
            m_xml.writeAttribute(QStringLiteral("value"),
                                 m_exam.birthDate.toString(QStringLiteral("yyyyMMdd")));
        }
        m_xml.writeEndElement(); // subjectDemographicPerson
        m_xml.writeEndElement(); // trialSubject
        m_xml.writeEndElement(); // subject
        m_xml.writeStartElement(QStringLiteral("componentOf"));
        m_xml.writeStartElement(QStringLiteral("clinicalTrial"));
        m_xml.writeEmptyElement(QStringLiteral("id"));
        m_xml.writeAttribute(QStringLiteral("nullFlavor"), QStringLiteral("NA"));
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEndElement(); // subjectAssignment
        m_xml.writeEndElement(); // componentOf
        m_xml.writeEndElement(); // timepointEvent
        m_xml.writeEndElement(); // componentOf
    }

    void series()
    {
        m_xml.writeStartElement(QStringLiteral("component"));
        m_xml.writeStartElement(QStringLiteral("series"));
        id(QUuid::createUuid());
        code(QStringLiteral("RHYTHM"), kActCodeSystem);
        effectiveTime();
        m_xml.writeStartElement(QStringLiteral("component"));
        m_xml.writeStartElement(QStringLiteral("sequenceSet"));
        timeSequence();
        for (int k = 0; k < kLeadCount; ++k)
            leadSequence(leadAt(k));
        m_xml.writeEndElement(); // sequenceSet
        m_xml.writeEndElement(); // component
        annotations();
        m_xml.writeEndElement(); // series
        m_xml.writeEndElement(); // component
    }

    void timeSequence()
    {
        m_xml.writeStartElement(QStringLiteral("component"));
        m_xml.writeStartElement(QStringLiteral("sequence"));
        code(QStringLiteral("TIME_ABSOLUTE"), kActCodeSystem);
        m_xml.writeStartElement(QStringLiteral("value"));
        m_xml.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("GLIST_TS"));
        m_xml.writeEmptyElement(QStringLiteral("head"));
        m_xml.writeAttribute(QStringLiteral("value"), timeStamp(start()));
        m_xml.writeEmptyElement(QStringLiteral("increment"));
        m_xml.writeAttribute(QStringLiteral("value"), QString::number(1.0 / kSamplesPerSecond, 'g', 17));
        m_xml.writeAttribute(QStringLiteral("unit"), QStringLiteral("s"));
        m_xml.writeEndElement(); // value
        m_xml.writeEndElement(); // sequence
        m_xml.writeEndElement(); // component
    }

    void leadSequence(Lead lead)
    {
        m_xml.writeStartElement(QStringLiteral("component"));
        m_xml.writeStartElement(QStringLiteral("sequence"));
        code(QString::fromLatin1(kLeadCodes[lead].hl7), kMdcCodeSystem, QStringLiteral("MDC"));
        m_xml.writeStartElement(QStringLiteral("value"));
        m_xml.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("SLIST_PQ"));
        m_xml.writeEmptyElement(QStringLiteral("origin"));
        m_xml.writeAttribute(QStringLiteral("value"), QStringLiteral("0"));
        m_xml.writeAttribute(QStringLiteral("unit"), QStringLiteral("uV"));
        m_xml.writeEmptyElement(QStringLiteral("scale"));
        m_xml.writeAttribute(QStringLiteral("value"), QString::number(m_exam.microvoltsPerCount()));
        m_xml.writeAttribute(QStringLiteral("unit"), QStringLiteral("uV"));
        QString digits;
        digits.reserve(m_exam.frames * 5);
        for (int i = 0; i < m_exam.frames; ++i) {
            if (i > 0)
                digits += QLatin1Char(' ');
            digits += QString::number(m_exam.sample(lead, i));
        }
        m_xml.writeTextElement(QStringLiteral("digits"), digits);
        m_xml.writeEndElement(); // value
        m_xml.writeEndElement(); // sequence
        m_xml.writeEndElement(); // component
    }

    void annotations()
    {
        const bool anyResult = std::any_of(m_exam.results.begin(), m_exam.results.end(),
                                           [](const ExportResult& r) { return r.value.has_value(); });
        // Only characters XML 1.0 can hold.
        const QString reportText = printableText(m_exam.reportText, LineBreaks::Kept);
        if (!anyResult && reportText.isEmpty())
            return;
        m_xml.writeStartElement(QStringLiteral("subjectOf"));
        m_xml.writeStartElement(QStringLiteral("annotationSet"));
        for (int i = 0; i < kIntervalCount; ++i) {
            const ExportResult& result = m_exam.results[i];
            if (!result.value)
                continue;
            m_xml.writeStartElement(QStringLiteral("component"));
            m_xml.writeStartElement(QStringLiteral("annotation"));
            code(QString::fromLatin1(kResultCodes[i].hl7), kMdcCodeSystem, QStringLiteral("MDC"));
            m_xml.writeEmptyElement(QStringLiteral("value"));
            m_xml.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("PQ"));
            m_xml.writeAttribute(QStringLiteral("value"), QString::number(*result.value, 'g', 10));
            m_xml.writeAttribute(QStringLiteral("unit"), QString::fromLatin1(kResultCodes[i].unit));
            m_xml.writeEndElement();
            m_xml.writeEndElement();
        }
        if (!reportText.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("component"));
            m_xml.writeStartElement(QStringLiteral("annotation"));
            code(QStringLiteral("MDC_ECG_INTERPRETATION"), kMdcCodeSystem, QStringLiteral("MDC"));
            m_xml.writeStartElement(QStringLiteral("component"));
            m_xml.writeStartElement(QStringLiteral("annotation"));
            code(QStringLiteral("MDC_ECG_INTERPRETATION_STATEMENT"), kMdcCodeSystem, QStringLiteral("MDC"));
            m_xml.writeStartElement(QStringLiteral("value"));
            m_xml.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("ST"));
            m_xml.writeCharacters(reportText);
            m_xml.writeEndElement();
            m_xml.writeEndElement();
            m_xml.writeEndElement();
            m_xml.writeEndElement();
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement(); // annotationSet
        m_xml.writeEndElement(); // subjectOf
    }

    const ExportExam& m_exam;
    QXmlStreamWriter m_xml;
};

} // namespace

QByteArray aecgBytes(const ExportExam& exam, const QUuid& documentId)
{
    QByteArray out;
    AecgDocument(exam, out).write(documentId);
    return out;
}

Result<ExportFailure> writeAecg(const ExportExam& exam, const QString& path)
{
    if (Result<ExportFailure> check = checkExportable(exam); !check)
        return check;
    return saveExportFile(path, aecgBytes(exam, QUuid::createUuid()));
}

} // namespace quorvex
