#pragma once
// Test pictures written with libjpeg itself, so that a test decides what the stream holds
// (progression, sampling, marker segments) beyond what Qt's writer offers.
#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <functional>

#include <jpeglib.h>

namespace kv::test {

struct JpegFixtureSteps {
    // After the defaults and the quality, before compression starts: progression, sampling.
    std::function<void(jpeg_compress_struct&)> configure;
    // After compression started, before the first row: marker segments.
    std::function<void(jpeg_compress_struct&)> markers;
};

QByteArray EncodeJpegFixture(const QImage& picture, int quality, const JpegFixtureSteps& steps = {});

}  // namespace kv::test
