#include "tests/support/icon_theme.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <utility>

#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace kv::test {

QString MakeSizedIconTheme(const QString& name) {
    const QString base = Sandbox::instance().makeFolder(name);
    const std::pair<int, QColor> sizes[] = {{16, Qt::red}, {32, Qt::green}, {64, Qt::blue}};
    for (const auto& [size, colour] : sizes) {
        const QString folder = base + QStringLiteral("/hicolor/%1x%1/mimetypes").arg(size);
        QDir().mkpath(folder);
        QImage square(size, size, QImage::Format_ARGB32);
        square.fill(colour);
        EXPECT_TRUE(square.save(folder + QStringLiteral("/image-x-generic.png"))) << folder.toStdString();
    }
    WriteFile(base + QStringLiteral("/hicolor/scalable/mimetypes/x-only-scalable.svg"),
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#ff00ff'/></svg>");
    return base;
}

}  // namespace kv::test
