#pragma once

#include <QByteArray>
#include <QString>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcelem.h>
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

// The bytes of an OB or OW element (OW words in little-endian order); empty when absent.
inline QByteArray dicomBytes(DcmItem& item, const DcmTagKey& tag)
{
    DcmElement* element = nullptr;
    if (item.findAndGetElement(tag, element).bad() || element == nullptr)
        return {};
    if (element->getVR() == EVR_OW) {
        Uint16* words = nullptr;
        if (element->getUint16Array(words).bad() || words == nullptr)
            return {};
        QByteArray bytes;
        for (unsigned long i = 0; i < element->getLength() / 2; ++i)
            bytes.append(char(words[i] & 0xff)).append(char(words[i] >> 8));
        return bytes;
    }
    Uint8* data = nullptr;
    if (element->getUint8Array(data).bad() || data == nullptr)
        return {};
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(element->getLength()));
}

} // namespace quorvex::testing
