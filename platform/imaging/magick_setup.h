#pragma once
// ImageMagick's start, once per process, before any call into it: its genesis, then this
// layer's security policy on top of the system's (imaging_image.cpp).

namespace kv {

void EnsureMagick();

}  // namespace kv
