#pragma once
// The first page of a TIFF decoded with libtiff scanline by scanline, shrunk while it is read.
// Handles the layouts cameras and editors write (8-bit RGB, RGB with unassociated alpha, or grey,
// in strips, samples interleaved); anything else is left to the general decoder.
#include "platform/imaging/shrunk_decode.h"

namespace kv {

ShrunkDecodeOutcome DecodeTiffShrunk(const ShrunkDecodeRequest& request, ShrunkDecodeResult* result);

}  // namespace kv
