#pragma once
// What the probe server reports from inside a library built exactly as in-process servers are,
// so tests can compare it with what the host sees.
#include "platform/win/wintypes.h"

#include <QString>

struct PlatformProbe {
    BOOL (*isWindow)(HWND handle);
    BOOL (*postMessage)(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
    int (*messageEventType)();
    // Writes HKCU\<key> default value = value, as the server's own code would.
    LONG (*writeUserString)(const QString& key, const QString& value);
    // Shows a confirmation through the message service and answers its result.
    int (*confirm)(const QString& text);
    QString (*programFolder)();
};

using PlatformProbeFunc = const PlatformProbe* (*)();
