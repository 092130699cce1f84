#pragma once
// Sound and video files the media tests play, made in code: a WAV tone, an MP3 of silent frames
// and a motion-JPEG AVI, each small and each of a kind the players here decode.
#include <QByteArray>
#include <QImage>

namespace kv::test {

// 16-bit mono PCM at 8 kHz: a 440 Hz tone of the given length.
QByteArray WaveSound(int milliseconds);
// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz mono: `frames` frames of silence (26 ms each).
QByteArray SilentMp3(int frames);
// An AVI of `frameCount` copies of `picture` as motion JPEG at `framesPerSecond`.
QByteArray MotionJpegAvi(const QImage& picture, int frameCount, int framesPerSecond);

}  // namespace kv::test
