#include "platform/dcmtk/worklistcodec.h"

#include "platform/dicomvalues.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcsequen.h>

namespace quorvex {

namespace {

using Problem = ScheduledProcedure::Problem;

// A response's identifier is small; anything this large is no worklist item.
constexpr qsizetype kMaxIdentifierBytes = 1 << 20;

// How the bytes of an identifier's texts are read.
enum class Charset
{
    Ascii,  // the default repertoire; other bytes are replaced and the item flagged
    Latin1, // ISO_IR 100
    Utf8    // ISO_IR 192, or another set that DCMTK converted to UTF-8; invalid bytes are replaced
};

// The character set of the identifier, converting the sets other than the three read directly.
Charset characterSet(DcmDataset& identifier, ScheduledProcedure::Problems& problems)
{
    OFString declared;
    (void)identifier.findAndGetOFStringArray(DCM_SpecificCharacterSet, declared);
    const QString set = QString::fromLatin1(declared.c_str()).trimmed();
    if (set.isEmpty() || set == QLatin1String("ISO_IR 6"))
        return Charset::Ascii;
    if (set == QLatin1String("ISO_IR 100"))
        return Charset::Latin1;
    if (set == QLatin1String("ISO_IR 192"))
        return Charset::Utf8;
    if (identifier.convertToUTF8().good())
        return Charset::Utf8;
    problems |= Problem::UnknownCharacterSet;
    return Charset::Ascii;
}

// The raw value of an element, every value with its "\" delimiters; empty when absent.
QString rawValue(DcmItem& item, const DcmTagKey& tag, Charset charset, ScheduledProcedure::Problems& problems)
{
    OFString value;
    if (item.findAndGetOFStringArray(tag, value, OFFalse).bad())
        return {};
    const QByteArray bytes(value.c_str(), qsizetype(value.length()));
    switch (charset) {
    case Charset::Utf8:
        return QString::fromUtf8(bytes);
    case Charset::Latin1:
        return QString::fromLatin1(bytes);
    case Charset::Ascii:
        break;
    }
    QString ascii;
    ascii.reserve(bytes.size());
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) {
            ascii.append(QChar::fromLatin1(c));
        } else {
            ascii.append(QChar(QChar::ReplacementCharacter));
            problems |= Problem::UnknownCharacterSet;
        }
    }
    return ascii;
}

class Reader
{
public:
    Reader(DcmItem& item, Charset charset, ScheduledProcedure::Problems& problems)
        : m_item(item), m_charset(charset), m_problems(problems)
    {}

    QString text(const DcmTagKey& tag, int maxLength)
    {
        bool cut = false;
        QString raw = valueOf(tag);
        if (raw.contains(QLatin1Char('\\'))) {
            m_problems |= Problem::ExtraValues;
            raw.replace(QLatin1Char('\\'), QLatin1Char(' '));
        }
        const QString value = cleanText(raw, maxLength, &cut);
        if (cut)
            m_problems |= Problem::TextCut;
        return value;
    }

    QString identifier(const DcmTagKey& tag, int maxLength, Problem dropped)
    {
        bool wasDropped = false;
        const QString value = validIdentifier(valueOf(tag), maxLength, &wasDropped);
        if (wasDropped)
            m_problems |= dropped;
        return value;
    }

    QString uid(const DcmTagKey& tag)
    {
        // Trailing NUL padding is how a UID's even length is made.
        QString value = valueOf(tag);
        while (value.endsWith(QChar(0)) || value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        value = value.trimmed();
        if (value.isEmpty() || isValidUid(value))
            return value;
        m_problems |= Problem::StudyUidDropped;
        return {};
    }

    QString aeTitle(const DcmTagKey& tag)
    {
        const QString value = valueOf(tag).trimmed();
        if (value.isEmpty() || isValidAeTitle(value))
            return value;
        m_problems |= Problem::StationDropped;
        return {};
    }

    PersonName name(const DcmTagKey& tag)
    {
        bool extra = false;
        bool cut = false;
        const PersonName value = dicomPersonName(valueOf(tag), &extra, &cut);
        if (extra)
            m_problems |= Problem::ExtraValues;
        if (cut)
            m_problems |= Problem::TextCut;
        return value;
    }

    QDate date(const DcmTagKey& tag)
    {
        const QString raw = valueOf(tag).trimmed();
        const QDate value = dicomDate(raw);
        if (!raw.isEmpty() && !value.isValid())
            m_problems |= Problem::InvalidDate;
        return value;
    }

    QTime time(const DcmTagKey& tag)
    {
        const QString raw = valueOf(tag).trimmed();
        const QTime value = dicomTime(raw);
        if (!raw.isEmpty() && !value.isValid())
            m_problems |= Problem::InvalidDate;
        return value;
    }

private:
    QString valueOf(const DcmTagKey& tag) { return rawValue(m_item, tag, m_charset, m_problems); }

    DcmItem& m_item;
    Charset m_charset;
    ScheduledProcedure::Problems& m_problems;
};

quint32 le16(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8;
}

quint32 le32(const uchar* p)
{
    return le16(p) | le16(p + 2) << 16;
}

constexpr quint32 kUndefinedLength = 0xffffffff;

// True when every element, item and sequence in bytes[pos, end) declares no more bytes than its
// container still holds, so that reading them never reserves memory for bytes that are not there
// (DCMTK allocates a value's declared length before it reads it). Values of undefined length are
// walked as they follow; an implicit-VR value that starts like an item is walked as a sequence.
bool lengthsFit(const uchar* data, quint32 pos, quint32 end, bool explicitVr, int depth)
{
    if (depth > 32)
        return false;
    while (pos < end) {
        if (end - pos < 8)
            return false;
        const quint32 group = le16(data + pos);
        const quint32 element = le16(data + pos + 2);
        quint32 length = 0;
        bool nested = false;
        if (group == 0xfffe && (element == 0xe000 || element == 0xe00d || element == 0xe0dd)) {
            length = le32(data + pos + 4);
            pos += 8;
            if (element != 0xe000 || length == kUndefinedLength)
                continue; // a delimiter, or an item whose elements follow
            nested = true;
        } else if (explicitVr && group != 0xfffe) {
            const QByteArray vr(reinterpret_cast<const char*>(data + pos + 4), 2);
            // The representations with a two-byte length, and those with four bytes of length after
            // two reserved ones. A code that is neither is refused: DCMTK would guess how to read it.
            static const QList<QByteArray> shortForm = {"AE", "AS", "AT", "CS", "DA", "DS", "DT",
                                                        "FL", "FD", "IS", "LO", "LT", "PN", "SH",
                                                        "SL", "SS", "ST", "TM", "UI", "UL", "US"};
            static const QList<QByteArray> longForm = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                                       "SV", "UC", "UN", "UR", "UT", "UV"};
            if (!shortForm.contains(vr) && !longForm.contains(vr))
                return false;
            if (longForm.contains(vr)) {
                if (end - pos < 12)
                    return false;
                length = le32(data + pos + 8);
                pos += 12;
                if (length == kUndefinedLength) {
                    // Only a sequence, or encapsulated pixel data, may leave its length open.
                    if (vr != "SQ" && vr != "OB")
                        return false;
                    continue;
                }
                nested = vr == "SQ";
            } else {
                length = le16(data + pos + 6);
                pos += 8;
            }
        } else {
            length = le32(data + pos + 4);
            pos += 8;
            if (length == kUndefinedLength)
                continue;
            nested = length >= 8 && le16(data + pos) == 0xfffe && le16(data + pos + 2) == 0xe000;
        }
        if (length > end - pos)
            return false;
        if (nested && !lengthsFit(data, pos, pos + length, explicitVr, depth + 1))
            return false;
        pos += length;
    }
    return true;
}

void putEmpty(DcmItem& item, const DcmTagKey& tag)
{
    (void)item.insertEmptyElement(tag);
}

void put(DcmItem& item, const DcmTagKey& tag, const QString& value)
{
    (void)item.putAndInsertString(tag, value.toLatin1().constData());
}

} // namespace

void buildWorklistQuery(const WorklistQuery& query, DcmDataset& dataset)
{
    dataset.clear();
    // Return keys of the patient, the visit and the requested procedure.
    for (const DcmTagKey& tag :
         {DCM_SpecificCharacterSet, DCM_AccessionNumber, DCM_ReferringPhysicianName, DCM_PatientName,
          DCM_PatientID, DCM_PatientBirthDate, DCM_PatientSex, DCM_StudyInstanceUID,
          DCM_RequestedProcedureDescription, DCM_RequestedProcedureID})
        putEmpty(dataset, tag);

    DcmItem* step = nullptr;
    if (dataset.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, -2).bad() ||
        step == nullptr)
        return;
    // Matching keys: the modality and the station, single values; the scheduled date as a range.
    const QString modality = query.modality.trimmed();
    const QString station = query.stationAeTitle.trimmed();
    if (modality.isEmpty())
        putEmpty(*step, DCM_Modality);
    else
        put(*step, DCM_Modality, modality);
    if (station.isEmpty() || !isValidAeTitle(station))
        putEmpty(*step, DCM_ScheduledStationAETitle);
    else
        put(*step, DCM_ScheduledStationAETitle, station);
    const QString from = query.from.isValid() ? dicomDateText(query.from) : QString();
    const QString to = query.to.isValid() ? dicomDateText(query.to) : QString();
    if (from.isEmpty() && to.isEmpty())
        putEmpty(*step, DCM_ScheduledProcedureStepStartDate);
    else if (from == to)
        put(*step, DCM_ScheduledProcedureStepStartDate, from);
    else
        put(*step, DCM_ScheduledProcedureStepStartDate, from + QLatin1Char('-') + to);
    for (const DcmTagKey& tag : {DCM_ScheduledProcedureStepStartTime, DCM_ScheduledProcedureStepDescription,
                                 DCM_ScheduledProcedureStepID, DCM_ScheduledPerformingPhysicianName})
        putEmpty(*step, tag);
}

ScheduledProcedure scheduledProcedureFrom(DcmDataset& identifier)
{
    ScheduledProcedure p;
    // The texts are read by the identifier's own character set; a set that cannot be read
    // leaves only the ASCII characters to be believed.
    const Charset charset = characterSet(identifier, p.problems);
    Reader r(identifier, charset, p.problems);
    p.patientName = r.name(DCM_PatientName);
    p.patientId = r.identifier(DCM_PatientID, kLongStringLength, Problem::PatientIdDropped);
    p.birthDate = r.date(DCM_PatientBirthDate);
    const QString sex = r.text(DCM_PatientSex, kCodeStringLength).toUpper();
    p.sex = sex == QLatin1String("M")   ? ScheduledSex::Male
            : sex == QLatin1String("F") ? ScheduledSex::Female
            : sex == QLatin1String("O") ? ScheduledSex::Other
                                        : ScheduledSex::Unknown;
    p.accessionNumber = r.identifier(DCM_AccessionNumber, kShortStringLength, Problem::AccessionDropped);
    p.referringPhysician = r.name(DCM_ReferringPhysicianName);
    p.studyInstanceUid = r.uid(DCM_StudyInstanceUID);
    p.requestedProcedureDescription = r.text(DCM_RequestedProcedureDescription, kLongStringLength);
    p.requestedProcedureId = r.text(DCM_RequestedProcedureID, kShortStringLength);

    DcmItem* step = nullptr;
    if (identifier.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() &&
        step != nullptr) {
        Reader s(*step, charset, p.problems);
        p.modality = s.text(DCM_Modality, kCodeStringLength);
        p.stationAeTitle = s.aeTitle(DCM_ScheduledStationAETitle);
        p.scheduledDate = s.date(DCM_ScheduledProcedureStepStartDate);
        p.scheduledTime = s.time(DCM_ScheduledProcedureStepStartTime);
        p.scheduledStepDescription = s.text(DCM_ScheduledProcedureStepDescription, kLongStringLength);
    }
    return p;
}

ResultOf<ScheduledProcedure, NetworkFailure> readScheduledProcedure(const QByteArray& bytes, bool explicitVr)
{
    if (bytes.size() > kMaxIdentifierBytes)
        return {NetworkFailure::BadResponse, QStringLiteral("identificador de %1 bytes").arg(bytes.size())};
    if (!lengthsFit(reinterpret_cast<const uchar*>(bytes.constData()), 0, quint32(bytes.size()), explicitVr,
                    0))
        return {NetworkFailure::BadResponse, QStringLiteral("comprimento declarado maior que os dados")};
    DcmInputBufferStream stream;
    stream.setBuffer(bytes.constData(), offile_off_t(bytes.size()));
    stream.setEos();
    DcmDataset dataset;
    dataset.transferInit();
    const OFCondition c =
        dataset.read(stream, explicitVr ? EXS_LittleEndianExplicit : EXS_LittleEndianImplicit, EGL_noChange,
                     DCM_MaxReadLength);
    dataset.transferEnd();
    if (c.bad())
        return {NetworkFailure::BadResponse, QString::fromLatin1(c.text())};
    return scheduledProcedureFrom(dataset);
}

} // namespace quorvex
