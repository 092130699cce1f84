/*
 * Keeps the owner window that both openers share, which each modal run sets and each modeless show
 * reads, and tests whether a QApplication runs.
 */
#include "orvanta/searchdlg/search_opener.h"

#include <QApplication>

namespace kv::orvanta {

namespace {

HWND g_applicationWindow = 0;

}  // namespace

HWND ApplicationWindow() { return g_applicationWindow; }
void SetApplicationWindow(HWND window) { g_applicationWindow = window; }

bool HaveApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace kv::orvanta
