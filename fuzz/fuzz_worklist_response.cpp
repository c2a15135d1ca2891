#include "platform/dcmtk/worklistcodec.h"
#include "platform/dicomvalues.h"

#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to the reading of a worklist answer, as a server could send them: the
// first byte chooses explicit (odd) or implicit (even) VR little endian, the rest is the answer's
// identifier. Whatever the bytes, the item must be safe: no control or formatting character in
// any text, no text longer than DICOM allows, identifiers valid or empty.
namespace {

using namespace quorvex;

bool safe(const QString& text, int maxLength)
{
    if (text.size() > maxLength || text != text.trimmed())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) ||
            c.category() == QChar::Other_Format)
            return false;
    return true;
}

bool safe(const PersonName& name)
{
    for (const QString* part : {&name.family, &name.given, &name.middle, &name.prefix, &name.suffix})
        if (!safe(*part, kNameGroupLength) || part->contains(QLatin1Char('^')) ||
            part->contains(QLatin1Char('\\')))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto read = readScheduledProcedure(bytes, (data[0] & 1) != 0);
    if (!read)
        return 0;
    const ScheduledProcedure& p = read.value();
    const bool ok =
        safe(p.patientName) && safe(p.referringPhysician) && safe(p.patientId, kLongStringLength) &&
        !p.patientId.contains(QLatin1Char('\\')) && safe(p.accessionNumber, kShortStringLength) &&
        !p.accessionNumber.contains(QLatin1Char('\\')) &&
        safe(p.requestedProcedureDescription, kLongStringLength) &&
        safe(p.requestedProcedureId, kShortStringLength) &&
        safe(p.scheduledStepDescription, kLongStringLength) && safe(p.modality, kCodeStringLength) &&
        (p.studyInstanceUid.isEmpty() || isValidUid(p.studyInstanceUid)) &&
        (p.stationAeTitle.isEmpty() || isValidAeTitle(p.stationAeTitle));
    if (!ok)
        std::abort();
    return 0;
}
