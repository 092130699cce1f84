#pragma once
// ImageMagick's own limits lowered for one test, so that small pictures stand for the large ones
// the system's policy refuses; restored when it ends. For tests that link the imaging layer.
#include "platform/imaging/imaging_memory.h"

namespace kv::test {

class SmallImagingLimits {
public:
    SmallImagingLimits(qint64 memory, qint64 disk) : m_saved(ImagingMemory::Current()) {
        ImagingMemory::Limits limits = m_saved;
        limits.memory = memory;
        limits.disk = disk;
        ImagingMemory::SetLimits(limits);
    }
    ~SmallImagingLimits() { ImagingMemory::SetLimits(m_saved); }
    SmallImagingLimits(const SmallImagingLimits&) = delete;
    SmallImagingLimits& operator=(const SmallImagingLimits&) = delete;

private:
    ImagingMemory::Limits m_saved;
};

}  // namespace kv::test
