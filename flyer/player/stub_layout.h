/* How the player stub Rivuz.dat is laid out, shared by the launcher and the tool that packs it.
 *
 *   launcher   a small program, the only part the loader maps
 *   header     kv_stub_header_size bytes: the magic, then the player's size and its FNV-1a hash
 *              (64-bit little-endian each)
 *   player     the player program, which the launcher reads from its own file and runs
 *
 * A flyer's pictures, index and trailer follow. The launcher finds the header at its own end,
 * which the section headers mark: the linker writes them last, and the packer refuses a launcher
 * where they are not. Everything past the launcher's mapped segments is read and checked before
 * use, so a flyer cut short there is reported rather than faulting in the loader; a cut inside
 * them leaves nothing that could run to say so, which is why they are kept as small as the
 * linker makes them. C only. */
#ifndef KV_FLYER_STUB_LAYOUT_H
#define KV_FLYER_STUB_LAYOUT_H

#include <elf.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#define KV_STUB_MAGIC "Rivuz player 1\n"
enum { kv_stub_magic_size = 16, kv_stub_header_size = 32 };

static inline uint64_t KvStubHash(const unsigned char* bytes, size_t size) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3u;
    }
    return hash;
}

static inline uint64_t KvStubReadU64(const unsigned char* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

static inline void KvStubWriteU64(unsigned char* bytes, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[i] = (unsigned char)(value >> (8 * i));
}

/* The most a launcher's file holds past its loaded segments: its section names and headers. */
enum { kv_launcher_max_tail = 16 << 10 };

/* The length of the launcher's file from its ELF header and the end of its loaded segments: the
 * end of its section headers, which the linker writes last, just past those segments. 0 when the
 * header says otherwise, which only a damaged one does. */
static inline uint64_t KvLauncherEnd(const Elf64_Ehdr* header, uint64_t loadedEnd) {
    const uint64_t end = header->e_shoff + (uint64_t)header->e_shnum * header->e_shentsize;
    if (header->e_shentsize != sizeof(Elf64_Shdr) || header->e_shnum == 0 || header->e_shoff < loadedEnd ||
        end - loadedEnd > kv_launcher_max_tail)
        return 0;
    return end;
}

#endif
