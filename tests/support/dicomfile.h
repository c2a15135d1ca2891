#pragma once

#include <QByteArray>
#include <QString>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>

#include <memory>

// Reading DICOM files' bytes in tests, with DCMTK.
namespace quorvex::testing {

// The file read from its bytes; null when DCMTK refuses them.
inline std::unique_ptr<DcmFileFormat> readDicom(const QByteArray& bytes)
{
    auto file = std::make_unique<DcmFileFormat>();
    DcmInputBufferStream stream;
    stream.setBuffer(bytes.constData(), offile_off_t(bytes.size()));
    stream.setEos();
    file->transferInit();
    const OFCondition c = file->read(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    file->transferEnd();
    return c.good() ? std::move(file) : nullptr;
}

// The whole value of an element (every value, "\"-separated) as UTF-8; empty when absent.
inline QString dicomText(DcmItem& item, const DcmTagKey& tag)
{
    OFString value;
    (void)item.findAndGetOFStringArray(tag, value);
    return QString::fromUtf8(value.c_str());
}

// The bytes of an OB or OW element, as stored; empty when absent.
inline QByteArray dicomBytes(DcmItem& item, const DcmTagKey& tag)
{
    const Uint8* data = nullptr;
    unsigned long count = 0;
    if (item.findAndGetUint8Array(tag, data, &count, OFTrue).bad() || data == nullptr)
        return {};
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
}

} // namespace quorvex::testing
