#pragma once
// Shared set-up of the flyer dialog and server tests: pictures made in code, and the player stub
// put in (or taken out of) the program folder.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include "platform/graphics/jpeg_image.h"
#include "platform/win/program_folder.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace kv::flyer::test {

inline QString WritePicture(const QString& path, int seed) {
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 40 % 360, 200, 200));
    kv::test::WriteFile(path, TJPEGImage::Encode(image, 85));
    return path;
}

inline QString StubPath() { return QDir(ExecutableFolder()).filePath(QStringLiteral("Rivuz.dat")); }

// The real player as the stub, so a written flyer can be read back.
inline void PutStub() {
    QFile::remove(StubPath());
    QFile::copy(QStringLiteral(KV_RIVUZ_PLAYER), StubPath());
}

inline void RemoveStub() { QFile::remove(StubPath()); }

// The pictures a flyer holds, as its player lists them.
inline QStringList ListFlyer(const QString& flyer) {
    QProcess process;
    process.start(flyer, {QStringLiteral("--list")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace kv::flyer::test
