#pragma once
// Small files that claim huge pictures: what a decoder must refuse quickly and cheaply.
#include <QByteArray>
#include <QColor>

namespace kv::test {

// A GIF with a two-colour palette whose logical screen is width x height, followed by `frames`
// frames of one pixel each (fifteen bytes of image descriptor and LZW data apiece).
QByteArray OnePixelFrames(int width, int height, int frames);
// A GIF whose one frame covers its whole width x height screen in one colour (palette index 1,
// white, of the same two-colour palette), its LZW data written directly: each code one pixel
// longer than the last, a clear code whenever the table is full. 11000 x 11000 takes 70 KB.
QByteArray OneColourScreen(int width, int height);
// A Windows icon whose one entry is a width x height PNG, one bit a pixel, all of `colour`.
QByteArray IconHoldingPng(int width, int height, QRgb colour);
// A TIFF of width x height in strips of `rowsPerStrip` rows (a divisor of height), compressed
// as JPEG: YCbCr sampled 2 x 2, the quantisation and Huffman tables in the JPEGTables tag and
// each strip an abbreviated stream without them. Every strip is the same picture, all of
// `colour`, and the strips share their bytes, so 10000 x 10000 takes some 60 KB.
// `strip`, when given, stands for every strip (after the tables, its start of image dropped).
QByteArray TiffWithJpegStrips(int width, int height, int rowsPerStrip, QRgb colour, const QByteArray& strip = {});
// A small progressive colour JPEG whose frame header then claims width x height pixels; the
// scans stay those of the small picture, so the stream is a few hundred bytes. Empty when the
// encoder made no progressive frame header.
QByteArray ProgressiveClaiming(int width, int height);
// A baseline JPEG stream whose frame header is rewritten to claim width x height pixels; empty when
// the stream has no baseline frame header.
QByteArray WithClaimedSize(QByteArray bytes, int width, int height);
// A baseline grey JPEG of noise, some 20 KB, whose frame header claims width x height: far too
// short for a large claim, yet long enough that a decode's own count of the work its bytes pay
// for lets its one scan through.
QByteArray NoiseClaiming(int width, int height);
// The stream with `inserted` put right after its start-of-image marker: a marker segment libjpeg
// skips ("\xFF\xFE\x00\x00", a comment of length 0) or stray bytes it steps over ("\x00").
QByteArray WithBytesAfterStart(const QByteArray& stream, const QByteArray& inserted);
// A progressive grey JPEG of width x height whose `scans` scans each bring the first DC bits of
// every block and no entropy-coded data, so that each decodes every block from nothing, and none
// completes the DC (its lowest bit never comes). Ten bytes a scan: 2,000 scans make 20 KB.
// Huffman-coded with a one-code table, or arithmetic-coded, which needs no table.
QByteArray RepeatedDcScans(int width, int height, int scans, bool arithmetic = false);
// The same in colour: a progressive YCbCr JPEG of width x height, luma sampled 2 x 2 and each
// chroma 1 x 1 (six blocks an MCU), whose `scans` scans each bring the first DC bits of all three
// components, interleaved, and no entropy-coded data. Fourteen bytes a scan after 114 of headers.
QByteArray RepeatedColourDcScans(int width, int height, int scans);

}  // namespace kv::test
