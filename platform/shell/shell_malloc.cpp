/*
 * Backs the shell allocator with malloc and a mutex-guarded set of live blocks. Alloc records each
 * block, Free releases only recorded blocks, and DidAlloc and liveBlocks read the set. ShellStrDup
 * copies text into a recorded, zero-terminated UTF-16 block.
 */
#include "platform/shell/shell_malloc.h"

#include <QString>
#include <cstdlib>
#include <cstring>

namespace kv::shell {

void* IMalloc::Alloc(size_t size) {
    // A zero-size request still gets one byte, so each success is a distinct, non-null block.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) return nullptr;
    QMutexLocker lock(&m_mutex);
    m_blocks.insert(block);
    return block;
}

void IMalloc::Free(void* block) {
    if (!block) return;
    QMutexLocker lock(&m_mutex);
    // A block missing from the set, such as one already freed, is left untouched.
    if (!m_blocks.remove(block)) return;
    std::free(block);
}

int IMalloc::DidAlloc(void* block) const {
    if (!block) return -1;
    QMutexLocker lock(&m_mutex);
    return m_blocks.contains(block) ? 1 : 0;
}

size_t IMalloc::liveBlocks() const {
    QMutexLocker lock(&m_mutex);
    return size_t(m_blocks.size());
}

IMalloc& SHGetMalloc() {
    static IMalloc allocator;
    return allocator;
}

char16_t* ShellStrDup(const QString& text) {
    const size_t bytes = (size_t(text.size()) + 1) * sizeof(char16_t);
    auto* out = static_cast<char16_t*>(SHGetMalloc().Alloc(bytes));
    if (!out) return nullptr;
    std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    out[text.size()] = u'\0';
    return out;
}

}  // namespace kv::shell
