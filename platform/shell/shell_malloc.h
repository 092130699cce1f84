#pragma once
// The shell's allocator: shell strings handed over in STRRET records come from it and go back
// to it. It knows which blocks it handed out, so DidAlloc answers truthfully.
#include <QMutex>
#include <QSet>
#include <cstddef>

namespace kv::shell {

class IMalloc {
public:
    void* Alloc(size_t size);
    void Free(void* block);  // nullptr and foreign blocks are ignored
    // 1 when the block came from this allocator, 0 when not, -1 for nullptr.
    int DidAlloc(void* block) const;
    size_t liveBlocks() const;

private:
    mutable QMutex m_mutex;
    QSet<void*> m_blocks;
};

// The process-wide allocator (never fails here).
IMalloc& SHGetMalloc();

// A copy of the text in the shell allocator, zero-terminated.
char16_t* ShellStrDup(const QString& text);

}  // namespace kv::shell
