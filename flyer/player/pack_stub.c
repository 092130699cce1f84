/* Build step: packs the launcher and the player into the player stub Rivuz.dat (see
 * stub_layout.h). Usage: rivuz_stub_pack LAUNCHER PLAYER OUTPUT */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "stub_layout.h"

static unsigned char* ReadWhole(const char* path, size_t* size) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "rivuz_stub_pack: cannot open %s: %s\n", path, strerror(errno));
        return NULL;
    }
    unsigned char* bytes = NULL;
    size_t used = 0, capacity = 0;
    int failed = 0;
    for (;;) {
        if (used == capacity) {
            capacity = capacity ? capacity * 2 : 1 << 16;
            unsigned char* grown = realloc(bytes, capacity);
            if (!grown) {
                failed = 1;
                break;
            }
            bytes = grown;
        }
        const size_t got = fread(bytes + used, 1, capacity - used, file);
        used += got;
        if (got == 0) break;
    }
    failed = failed || ferror(file);
    fclose(file);
    if (failed) {
        fprintf(stderr, "rivuz_stub_pack: cannot read %s\n", path);
        free(bytes);
        return NULL;
    }
    *size = used;
    return bytes;
}

/* Where the launcher's loaded segments end in its file (its program headers are checked). */
static uint64_t LoadedEnd(const unsigned char* launcher, const Elf64_Ehdr* header) {
    uint64_t end = 0;
    for (size_t i = 0; i < header->e_phnum; ++i) {
        Elf64_Phdr segment;
        memcpy(&segment, launcher + header->e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > end)
            end = segment.p_offset + segment.p_filesz;
    }
    return end;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: rivuz_stub_pack LAUNCHER PLAYER OUTPUT\n");
        return 2;
    }
    size_t launcherSize = 0, playerSize = 0;
    unsigned char* launcher = ReadWhole(argv[1], &launcherSize);
    unsigned char* player = launcher ? ReadWhole(argv[2], &playerSize) : NULL;
    if (!player) return 1;

    /* The launcher finds the header at the end its section headers mark, just past its loaded
     * segments: hold it to that. */
    const Elf64_Ehdr* header = (const Elf64_Ehdr*)launcher;
    if (launcherSize < sizeof *header || memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_phentsize != sizeof(Elf64_Phdr) ||
        header->e_phoff > launcherSize || header->e_phnum > (launcherSize - header->e_phoff) / sizeof(Elf64_Phdr) ||
        KvLauncherEnd(header, LoadedEnd(launcher, header)) != launcherSize) {
        fprintf(stderr,
                "rivuz_stub_pack: %s is not a 64-bit ELF program that ends with its section headers just past its "
                "loaded segments\n",
                argv[1]);
        return 1;
    }

    unsigned char stubHeader[kv_stub_header_size] = {0};
    memcpy(stubHeader, KV_STUB_MAGIC, kv_stub_magic_size);
    KvStubWriteU64(stubHeader + kv_stub_magic_size, playerSize);
    KvStubWriteU64(stubHeader + kv_stub_magic_size + 8, KvStubHash(player, playerSize));

    /* Written whole under another name, then renamed: a failed build leaves no half stub. */
    char partial[4096];
    snprintf(partial, sizeof partial, "%s.partial", argv[3]);
    FILE* out = fopen(partial, "wb");
    if (!out || fchmod(fileno(out), 0755) != 0 || fwrite(launcher, 1, launcherSize, out) != launcherSize ||
        fwrite(stubHeader, 1, sizeof stubHeader, out) != sizeof stubHeader ||
        fwrite(player, 1, playerSize, out) != playerSize || fclose(out) != 0 || rename(partial, argv[3]) != 0) {
        fprintf(stderr, "rivuz_stub_pack: cannot write %s: %s\n", argv[3], strerror(errno));
        remove(partial);
        return 1;
    }
    free(launcher);
    free(player);
    return 0;
}
