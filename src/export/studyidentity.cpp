#include "export/studyidentity.h"

#include "platform/dicomvalues.h"

#include <QCryptographicHash>
#include <QUuid>

#include <array>

namespace quorvex {

namespace {

// Quorvex's namespace of name-based UUIDs; never to change, or every UID would.
const QUuid kNamespace(QStringLiteral("{ebc17d9c-d4dd-4006-a70c-7a06bbdc7fb4}"));

// The decimal digits of a 128-bit big-endian number.
QString decimal(const QByteArray& bigEndian)
{
    std::array<unsigned, 16> digits{};
    for (int i = 0; i < 16; ++i)
        digits[std::size_t(i)] = static_cast<unsigned char>(bigEndian.at(i));
    QString out;
    bool zero = false;
    while (!zero) {
        unsigned remainder = 0;
        zero = true;
        for (unsigned& d : digits) {
            const unsigned value = remainder * 256 + d;
            d = value / 10;
            remainder = value % 10;
            zero = zero && d == 0;
        }
        out.prepend(QChar(u'0' + remainder));
    }
    return out;
}

// What identifies an exam for good: number, collection time and recording.
QByteArray examIdentity(const ExportExam& exam)
{
    QCryptographicHash recording(QCryptographicHash::Sha256);
    recording.addData(QByteArray::number(exam.frames) + '/' + QByteArray::number(exam.gainIndex) + '/');
    for (const std::int16_t s : exam.samples) {
        const char bytes[2] = {char(s & 0xff), char((s >> 8) & 0xff)};
        recording.addData(QByteArrayView(bytes, 2));
    }
    const QString when =
        exam.recordedAt.isValid() ? exam.recordedAt.toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
    return "quorvex-exam\n" + exam.examNumber.toUtf8() + '\n' + when.toLatin1() + '\n' +
           recording.result().toHex();
}

} // namespace

QString derivedUid(const QByteArray& name)
{
    return QStringLiteral("2.25.") + decimal(QUuid::createUuidV5(kNamespace, name).toRfc4122());
}

ResultOf<StudyIdentity, ExportFailure> studyIdentity(const ExportExam& exam, int version,
                                                     const StudyOrder& order)
{
    if (version < 1)
        return {ExportFailure::Encoding, QStringLiteral("versão do exame %1").arg(version)};
    const QString orderUid = order.studyInstanceUid.trimmed();
    if (!orderUid.isEmpty() && !isValidUid(orderUid))
        return {ExportFailure::Encoding, QStringLiteral("Study Instance UID do pedido inválido: \"%1\"")
                                             .arg(cleanText(orderUid, kUidLength + 8))};
    bool dropped = false;
    const QString accession = validIdentifier(order.accessionNumber, kShortStringLength, &dropped);
    if (dropped)
        return {ExportFailure::Encoding, QStringLiteral("número de acesso do pedido inválido: \"%1\"")
                                             .arg(cleanText(order.accessionNumber, kShortStringLength + 8))};

    const QByteArray identity = examIdentity(exam);
    const QByteArray instance = "\nversion " + QByteArray::number(version);
    StudyIdentity id;
    id.studyInstanceUid = orderUid.isEmpty() ? derivedUid(identity + "\nstudy") : orderUid;
    id.waveformSeriesUid = derivedUid(identity + "\nseries waveform");
    id.reportSeriesUid = derivedUid(identity + "\nseries report");
    id.waveformInstanceUid = derivedUid(identity + "\ninstance waveform" + instance);
    id.reportInstanceUid = derivedUid(identity + "\ninstance report" + instance);
    id.accessionNumber = accession;
    id.referringPhysician = cleanText(order.referringPhysician, kNameGroupLength - 1);
    id.studyDescription = cleanText(order.requestedProcedure, kLongStringLength);
    return id;
}

} // namespace quorvex
