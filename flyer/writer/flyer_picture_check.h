#pragma once
// How the flyer player judges a picture's bytes before it decodes them, shared with the writer so
// that the maker refuses, by name, a picture its player would call unreadable, rather than pack it.
#include <QByteArrayView>
#include <QString>

namespace kv::flyer {

struct FlyerPictureVerdict {
    bool showable = false;
    // Why not, to follow "picture N " or the file's name: "is not a readable JPEG stream", or
    // "cannot be shown: " and the guard's or the budget's reason.
    QString problem;
    qint64 memory = 0;  // what its decode reserves from the decode budget, when showable
};

// The bytes pass the decode guard every JPEG reader passes, and what their decode takes (the
// pixels, and the coefficients of the whole picture where a decoder keeps them) fits the decode
// budget's limit.
FlyerPictureVerdict JudgeFlyerPicture(QByteArrayView bytes);

}  // namespace kv::flyer
