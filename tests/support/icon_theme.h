#pragma once
// An icon theme made for a test: which file an icon was drawn from shows in its colour.
#include <QString>

namespace kv::test {

// A sandbox folder named `name` holding the hicolor theme's "image-x-generic" as solid squares,
// red at 16, green at 32 and blue at 64 pixels, and "x-only-scalable" as a magenta SVG without
// fixed sizes. A picture that cannot be written fails the test.
QString MakeSizedIconTheme(const QString& name);

}  // namespace kv::test
