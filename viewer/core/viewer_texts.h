#pragma once
// Texts and tests of the main window that need no widget: which names are pictures, what the
// shell's answer to opening a file means to the user, the status bar lines and the text of a
// failure code.
#include <QString>

#include "platform/win/wintypes.h"

namespace kv::viewer {

// A name is a picture when its whole extension, without regard to case, is in the built-in image
// list (".JP" is not). A name without extension, or ending in ".", is none.
bool IsPictureName(const QString& path);

// The message for the shell's answer to opening a file; empty for success (above 32).
QString OpenFailureMessage(int shellResult);

// "Files: N".
QString FilesCountText(int count);
// "Folder: path".
QString FolderTitleText(const QString& path);

// The hint's long part: the text after "|", or all of it.
QString LongHint(const QString& hint);
// The hint's short part: the text before "|", or all of it.
QString ShortHint(const QString& hint);

// The text of a COM failure code, as the system words it.
QString ComErrorText(HRESULT code);

}  // namespace kv::viewer
