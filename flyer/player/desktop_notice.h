/* Start-up failures of a flyer on a desktop: a flyer opened from a file manager has no terminal,
 * so what it prints reaches no one. C library only, for the launcher and the player alike. */
#ifndef KV_FLYER_DESKTOP_NOTICE_H
#define KV_FLYER_DESKTOP_NOTICE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Prints `text` (one or more lines, each ended by a line break) to standard error and, where
 * that is no terminal, also shows it through the first message box or notifier program found
 * on PATH (zenity, kdialog, notify-send, xmessage), started apart and not waited for. */
void KvReportStartFailure(const char* text);

#ifdef __cplusplus
}
#endif

#endif
