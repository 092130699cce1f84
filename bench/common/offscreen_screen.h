#pragma once
// A screen of a chosen size for programs started on Qt's offscreen platform, so that ours and the
// anchor lay out and paint for the same screen.
#include <QString>

#include <optional>

namespace kv::bench {

// Writes the offscreen platform's screen description into `folder` and returns the value for
// QT_QPA_PLATFORM; nothing (after saying why) when the file cannot be written.
std::optional<QString> OffscreenScreen(const QString& folder, int width, int height);

}  // namespace kv::bench
