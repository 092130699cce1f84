#pragma once
// Pictures of windows for a person to look at; nothing is compared.
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kv::test {

// Saves `window` as `name`.png in the folder KV_SCREENSHOTS names; nothing when it is not set.
inline void Grab(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("KV_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace kv::test
