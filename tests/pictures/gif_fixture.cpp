#include "tests/pictures/gif_fixture.h"

#include <gif_lib.h>

namespace kv::test {
namespace {

int appendTo(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

}  // namespace

QByteArray GifWithFrames(QSize screen, const std::vector<GifFixtureFrame>& frames) {
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendTo, &error);
    if (!gif) return {};
    EGifSetGifVersion(gif, true);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    bool ok = EGifPutScreenDesc(gif, screen.width(), screen.height(), 2, 0, map) != GIF_ERROR;
    for (const GifFixtureFrame& frame : frames) {
        if (!ok) break;
        GraphicsControlBlock control{frame.disposal, false, 0, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR &&
             EGifPutImageDesc(gif, frame.rect.x(), frame.rect.y(), frame.rect.width(), frame.rect.height(), false,
                              nullptr) != GIF_ERROR;
        const QByteArray row(frame.rect.width(), char(frame.colour));
        for (int y = 0; ok && y < frame.rect.height(); ++y)
            ok = EGifPutLine(gif, reinterpret_cast<GifPixelType*>(const_cast<char*>(row.constData())), row.size()) !=
                 GIF_ERROR;
    }
    ok = EGifCloseFile(gif, &error) != GIF_ERROR && ok;
    GifFreeMapObject(map);
    return ok ? bytes : QByteArray();
}

}  // namespace kv::test
