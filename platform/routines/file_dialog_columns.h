#pragma once
// Qt's own file dialog gives its Size, Type and Date columns and its list of places widths made for
// short English texts: a size in KiB, a type such as "JPEG image" or a date with its year and
// seconds is cut short in them.
class QFileDialog;

namespace kv {

// Makes the columns and the places list of `dialog` wide enough for their usual texts, and the
// dialog that much wider as far as its screen has room. Call it before the dialog is first shown.
void ShowFileColumnsWhole(QFileDialog* dialog);

}  // namespace kv
