/* For syscall(). */
#define _GNU_SOURCE
#include "desktop_notice.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The length of the UTF-8 sequence at `s`, or 0 where it is not one (as GLib and Qt judge:
 * no overlong forms, surrogates or code points past U+10FFFF). */
static size_t Utf8SequenceLength(const unsigned char* s) {
    if (s[0] < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xbf; /* the range of the second byte */
    if (s[0] >= 0xc2 && s[0] <= 0xdf) length = 2;
    else if (s[0] >= 0xe0 && s[0] <= 0xef) length = 3;
    else if (s[0] >= 0xf0 && s[0] <= 0xf4) length = 4;
    else return 0;
    if (s[0] == 0xe0) low = 0xa0;
    if (s[0] == 0xed) high = 0x9f;
    if (s[0] == 0xf0) low = 0x90;
    if (s[0] == 0xf4) high = 0x8f;
    if (s[1] < low || s[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if ((s[i] & 0xc0) != 0x80) return 0;
    return length;
}

/* `text` for a desktop program: a flyer's name is bytes, and a toolkit shows nothing of a text
 * that is not UTF-8, so each byte that is no part of a character becomes '?'. The last line
 * break goes, as a box adds its own space. */
static void ShownText(const char* text, char* shown, size_t size) {
    const unsigned char* s = (const unsigned char*)text;
    size_t used = 0;
    while (*s) {
        const size_t length = Utf8SequenceLength(s);
        if (used + (length ? length : 1) >= size) break;
        if (length == 0) {
            shown[used++] = '?';
            ++s;
            continue;
        }
        memcpy(shown + used, s, length);
        used += length;
        s += length;
    }
    while (used > 0 && shown[used - 1] == '\n') --used;
    shown[used] = '\0';
}

static void CloseAllAbove(int last) {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, (unsigned)last + 1, ~0U, 0) == 0) return;
#endif
    /* Kernels before 5.9: each possible descriptor in turn, as far as a sane limit. */
    long limit = sysconf(_SC_OPEN_MAX);
    if (limit < 0 || limit > 65536) limit = 65536;
    for (int fd = last + 1; fd < limit; ++fd) close(fd);
}

void KvReportStartFailure(const char* text) {
    fputs(text, stderr);
    fflush(stderr);
    if (isatty(STDERR_FILENO)) return;
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) return; /* no desktop to show it on */

    static const char title[] = "Rivuz flyer";
    char shown[8192];
    ShownText(text, shown, sizeof shown);
    char zenityText[sizeof shown + 8];
    snprintf(zenityText, sizeof zenityText, "--text=%s", shown);
    const char* const programs[][8] = {
        {"zenity", "--error", "--no-markup", "--title=Rivuz flyer", zenityText, NULL},
        {"kdialog", "--title", title, "--error", shown, NULL},
        {"notify-send", "--urgency=critical", "--app-name=Rivuz", "--", title, shown, NULL},
        {"xmessage", "-center", "-title", title, shown, NULL},
    };

    /* Not waited for: the flyer ends with its status while the box stays up. */
    if (fork() != 0) return;
    /* The box holds no pipe of the caller open (a script reading the flyer's output would wait
     * for it to be closed). */
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
    }
    /* Nor any other descriptor: the flyer's own file is open here (the launcher hands it on). */
    CloseAllAbove(STDERR_FILENO);
    /* execvp returns only when the program is not there (or cannot start): try the next. */
    for (size_t i = 0; i < sizeof programs / sizeof programs[0]; ++i)
        execvp(programs[i][0], (char* const*)programs[i]);
    _exit(127);
}
