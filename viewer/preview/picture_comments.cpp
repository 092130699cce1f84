#include "viewer/preview/picture_comments.h"

#include "platform/imaging/imaging_image.h"
#include "viewer/preview/file_palette.h"

namespace kv::viewer {

QStringList ReadPictureComments(const QString& path) {
    constexpr int kDateAndTime = 2;
    QStringList lines;
    for (int type = 0; type < TImagingImage::kCommentTypeCount; ++type) {
        QString text;
        if (TImagingImage::ReadComment(path, type, &text) < 0) break;
        if (text.isEmpty()) continue;
        lines.append(type == kDateAndTime ? TFilePalette::FormatCommentDate(text) : text);
    }
    if (lines.isEmpty()) lines.append(kNoComments);
    return lines;
}

}  // namespace kv::viewer
