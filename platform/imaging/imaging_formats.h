#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

// Format numbers of the imaging layer. The first six are the numbers the programs compare and
// store; the rest are this layer's own, so that any picture it reads can be saved back in its
// own format.
enum ImagingFormat : int {
    kFormatUnknown = 0,
    kFormatTif = 3,
    kFormatBmp = 6,
    kFormatJpeg = 10,  // JFIF
    kFormatBmp69 = 69,
    kFormatJpeg73 = 73,
    kFormatPng = 75,
    kFormatGif = 101,
    kFormatPcx = 102,
    kFormatTga = 103,
    kFormatPsd = 104,
    kFormatIco = 105,
    kFormatWmf = 106,
    kFormatPict = 107,
    kFormatPcd = 108,
};

// The coder that reads or writes a format, its usual extension, and whether it can be written.
struct ImagingFormatInfo {
    int number;
    const char* coder;
    const char* extension;
    bool writable;
};

// The entry of a format number; nullptr for a number this layer does not know.
const ImagingFormatInfo* FindImagingFormat(int number);

// Which format a file holds, judged from its first bytes and, for the formats that carry no
// signature (TGA, PICT), from its extension. kFormatUnknown for anything this layer does not
// read: such files are never handed to a decoder. unreadableReason names the known formats
// that have no reader here (EPS, EMF).
int SniffImagingFormat(const QByteArray& head, const QString& fileName,
                       QString* unreadableReason = nullptr);

}  // namespace kv
