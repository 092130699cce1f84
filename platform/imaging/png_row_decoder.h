#pragma once
// PNG decoded with libpng row by row, shrunk while it is read: the full-size picture is held
// only for an interlaced file, whose passes each cover the whole picture.
#include "platform/imaging/shrunk_decode.h"

namespace kv {

ShrunkDecodeOutcome DecodePngShrunk(const ShrunkDecodeRequest& request, ShrunkDecodeResult* result);

}  // namespace kv
