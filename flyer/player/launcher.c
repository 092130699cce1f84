/* The head of every flyer. A flyer is passed on to machines that never built this project, so
 * this part needs nothing but the C library. It reads the player that follows it in its own file
 * (see stub_layout.h) and checks it whole, so that a flyer cut short or damaged says so rather
 * than faulting; checks that the system libraries the player needs are present (and says in plain
 * words which one is missing, rather than the loader's message); then runs the player from
 * memory. The player reads the flyer through the descriptor handed over in RIVUZ_FLYER_FD, since
 * its own executable is then the copy in memory. What keeps it from starting goes to the terminal
 * and, where there is none, to the desktop (desktop_notice.h). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop_notice.h"
#include "stub_layout.h"

extern char** environ;
/* The launcher's own ELF header, as the loader mapped it. */
extern const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

/* The player is a few MB at most; a header that claims more is damaged. */
enum { kv_max_player_size = 256 << 20 };

/* Says what keeps the flyer from starting, on the terminal or the desktop, and answers `status`. */
static int Fail(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));
static int Fail(int status, const char* format, ...) {
    char text[8192];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    KvReportStartFailure(text);
    return status;
}

/* Debian's package for each library a desktop may lack. The names stand in the table rather than
 * pointers to them: fewer bytes in the part of the flyer the loader maps. */
static const char* PackageOf(const char* soname) {
    static const struct {
        char soname[20];
        char package[16];
    } table[] = {
        {"libQt6Widgets.so.6", "libqt6widgets6"}, {"libQt6Gui.so.6", "libqt6gui6"},
        {"libQt6Core.so.6", "libqt6core6"},       {"libQt6DBus.so.6", "libqt6dbus6"},
        {"libstdc++.so.6", "libstdc++6"},         {"libgcc_s.so.1", "libgcc-s1"},
    };
    for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i)
        if (strcmp(table[i].soname, soname) == 0) return table[i].package;
    return NULL;
}

/* The library a loader message names: the text before its first ": ". */
static void NameInLoaderMessage(const char* message, char* name, size_t size) {
    const char* end = strstr(message, ": ");
    size_t length = end ? (size_t)(end - message) : strlen(message);
    const char* slash = memrchr(message, '/', length);
    if (slash) {
        length -= (size_t)(slash + 1 - message);
        message = slash + 1;
    }
    if (length >= size) length = size - 1;
    memcpy(name, message, length);
    name[length] = '\0';
}

static int ReportMissing(const char* needed, const char* loaderMessage) {
    char missing[256];
    NameInLoaderMessage(loaderMessage, missing, sizeof missing);
    if (missing[0] == '\0') snprintf(missing, sizeof missing, "%s", needed);
    const char* package = PackageOf(missing);
    char remedy[512];
    if (package)
        snprintf(remedy, sizeof remedy,
                 "On Debian or Ubuntu, install the package %s (sudo apt install %s) and start the flyer again.",
                 package, package);
    else
        snprintf(remedy, sizeof remedy, "Install the package that provides %s and start the flyer again.", missing);
    return Fail(127,
                "This flyer cannot start: this computer lacks the system library %s, which its player needs.\n"
                "%s\n(The loader said: %s)\n",
                missing, remedy, loaderMessage);
}

/* The file offset of a virtual address of the carried program, or 0 when no segment holds it. */
static size_t OffsetOf(const ElfW(Phdr) * segments, size_t count, ElfW(Addr) address) {
    for (size_t i = 0; i < count; ++i) {
        const ElfW(Phdr)* s = &segments[i];
        if (s->p_type == PT_LOAD && address >= s->p_vaddr && address - s->p_vaddr < s->p_filesz)
            return (size_t)(s->p_offset + (address - s->p_vaddr));
    }
    return 0;
}

/* Opens every library the carried program names as needed; answers 0, or the exit code after
 * saying which one is missing. The loader opens what those need in turn. */
static int CheckNeededLibraries(const unsigned char* program, size_t size) {
    const ElfW(Ehdr)* header = (const ElfW(Ehdr)*)program;
    if (size < sizeof *header || memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_phoff > size || header->e_phnum > (size - header->e_phoff) / sizeof(ElfW(Phdr)))
        return 0; /* not ours to judge: the start itself will say */
    const ElfW(Phdr)* segments = (const ElfW(Phdr)*)(program + header->e_phoff);
    const ElfW(Dyn)* dynamic = NULL;
    size_t dynamicCount = 0;
    for (size_t i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type == PT_DYNAMIC && segments[i].p_offset <= size &&
            segments[i].p_filesz <= size - segments[i].p_offset) {
            dynamic = (const ElfW(Dyn)*)(program + segments[i].p_offset);
            dynamicCount = segments[i].p_filesz / sizeof(ElfW(Dyn));
        }
    }
    if (!dynamic) return 0;
    size_t strings = 0;
    for (size_t i = 0; i < dynamicCount && dynamic[i].d_tag != DT_NULL; ++i)
        if (dynamic[i].d_tag == DT_STRTAB) strings = OffsetOf(segments, header->e_phnum, dynamic[i].d_un.d_ptr);
    if (strings == 0) return 0;
    for (size_t i = 0; i < dynamicCount && dynamic[i].d_tag != DT_NULL; ++i) {
        if (dynamic[i].d_tag != DT_NEEDED) continue;
        const size_t at = strings + dynamic[i].d_un.d_val;
        if (at >= size || !memchr(program + at, '\0', size - at)) continue;
        const char* needed = (const char*)program + at;
        if (!dlopen(needed, RTLD_LAZY | RTLD_LOCAL)) {
            const char* message = dlerror();
            return ReportMissing(needed, message ? message : needed);
        }
    }
    return 0;
}

static int WriteAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        bytes += written;
        size -= (size_t)written;
    }
    return 0;
}

/* Where memory may not hold programs (a hardened kernel), a private file that the player removes
 * once it runs. */
static int RunFromFile(char** argv, const unsigned char* program, size_t size) {
    const char* folder = getenv("XDG_RUNTIME_DIR");
    char path[4096];
    snprintf(path, sizeof path, "%s/rivuz-player-XXXXXX", folder && *folder ? folder : "/tmp");
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    if (WriteAll(fd, program, size) != 0 || fchmod(fd, 0700) != 0 || close(fd) != 0) {
        unlink(path);
        return -1;
    }
    setenv("RIVUZ_PLAYER_FILE", path, 1);
    execve(path, argv, environ);
    const int error = errno;
    unlink(path);
    errno = error;
    return -1;
}

static int ReadAt(int fd, unsigned char* bytes, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t got = pread(fd, bytes, size, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return -1;
        bytes += got;
        size -= (size_t)got;
        at += got;
    }
    return 0;
}

/* The flyer's name for messages: where its file lies. */
static void FlyerName(char* name, size_t size) {
    const ssize_t length = readlink("/proc/self/exe", name, size - 1);
    if (length <= 0) snprintf(name, size, "this flyer");
    else name[length] = '\0';
}

static int ReportIncomplete(uint64_t have, uint64_t need) {
    char name[4096];
    FlyerName(name, sizeof name);
    return Fail(2, "%s: this flyer is incomplete (%llu of at least %llu bytes); ask its maker for a new copy.\n", name,
                (unsigned long long)have, (unsigned long long)need);
}

static int ReportDamaged(const char* what) {
    char name[4096];
    FlyerName(name, sizeof name);
    return Fail(2, "%s: this flyer is damaged (%s); ask its maker for a new copy.\n", name, what);
}

/* Where the launcher's segments end in its file, from the program headers the system loaded it by. */
static uint64_t LoadedEnd(void) {
    const ElfW(Phdr)* segments = (const ElfW(Phdr)*)getauxval(AT_PHDR);
    const size_t count = (size_t)getauxval(AT_PHNUM);
    uint64_t end = 0;
    for (size_t i = 0; segments && i < count; ++i)
        if (segments[i].p_type == PT_LOAD && segments[i].p_offset + segments[i].p_filesz > end)
            end = segments[i].p_offset + segments[i].p_filesz;
    return end;
}

/* Reads the player that follows the launcher in the flyer's file and checks it whole. Answers
 * the player in *program (the caller frees it), or the exit code after saying what is wrong. */
static int ReadPlayer(int self, unsigned char** program, size_t* size) {
    struct stat file;
    if (fstat(self, &file) != 0)
        return Fail(126, "This flyer cannot start: it cannot read its own file (/proc/self/exe): %s\n", strerror(errno));
    const uint64_t launcherSize = KvLauncherEnd(&__ehdr_start, LoadedEnd());
    if (launcherSize == 0) return ReportDamaged("its launcher's header is wrong");
    const uint64_t playerAt = launcherSize + kv_stub_header_size;
    if ((uint64_t)file.st_size < playerAt) return ReportIncomplete((uint64_t)file.st_size, playerAt);

    unsigned char header[kv_stub_header_size];
    if (ReadAt(self, header, sizeof header, (off_t)launcherSize) != 0)
        return ReportDamaged("its player's header cannot be read");
    if (memcmp(header, KV_STUB_MAGIC, kv_stub_magic_size) != 0)
        return ReportDamaged("no player follows its launcher");
    const uint64_t playerSize = KvStubReadU64(header + kv_stub_magic_size);
    const uint64_t playerHash = KvStubReadU64(header + kv_stub_magic_size + 8);
    if (playerSize == 0 || playerSize > kv_max_player_size) return ReportDamaged("its player's header is wrong");
    if ((uint64_t)file.st_size < playerAt + playerSize)
        return ReportIncomplete((uint64_t)file.st_size, playerAt + playerSize);

    unsigned char* bytes = malloc(playerSize);
    if (!bytes)
        return Fail(126, "This flyer cannot start: no memory for its player (%llu bytes)\n",
                    (unsigned long long)playerSize);
    if (ReadAt(self, bytes, playerSize, (off_t)playerAt) != 0) {
        free(bytes);
        return ReportIncomplete((uint64_t)file.st_size, playerAt + playerSize);
    }
    if (KvStubHash(bytes, playerSize) != playerHash) {
        free(bytes);
        return ReportDamaged("its player does not match its checksum");
    }
    *program = bytes;
    *size = playerSize;
    return 0;
}

int main(int argc, char** argv) {
    (void)argc;
    /* The player removes the launch copy named here; only this launch may name one. */
    unsetenv("RIVUZ_PLAYER_FILE");

    /* The flyer is this file; handed over open, so a name in any bytes, a move or a rename while
     * starting cannot lose it. */
    const int self = open("/proc/self/exe", O_RDONLY);
    if (self < 0)
        return Fail(126, "This flyer cannot start: it cannot read its own file (/proc/self/exe): %s\n", strerror(errno));
    unsigned char* program = NULL;
    size_t size = 0;
    const int read = ReadPlayer(self, &program, &size);
    if (read != 0) return read;

    const int checked = CheckNeededLibraries(program, size);
    if (checked != 0) return checked;

    char number[32];
    snprintf(number, sizeof number, "%d", self);
    setenv("RIVUZ_FLYER_FD", number, 1);
    /* Where the player's part ends: a file no longer than this is the stub alone, not a flyer. */
    snprintf(number, sizeof number, "%llu",
             (unsigned long long)(KvLauncherEnd(&__ehdr_start, LoadedEnd()) + kv_stub_header_size + size));
    setenv("RIVUZ_STUB_SIZE", number, 1);

    const int memory = memfd_create("Rivuz", MFD_CLOEXEC);
    if (memory >= 0 && WriteAll(memory, program, size) == 0) fexecve(memory, argv, environ);
    if (memory >= 0) close(memory);
    RunFromFile(argv, program, size);
    return Fail(126, "This flyer cannot start its player: %s\n", strerror(errno));
}
