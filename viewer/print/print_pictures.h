#pragma once
// Reading pictures for print jobs at the size they are printed, and drawing a laid-out job.
#include <QSize>

#include "viewer/print/print_job.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace kv::viewer {

// The picture's size from its header and, when thumbSize is above 0, its square bitmap.
bool ReadPrintPicture(const QString& path, int thumbSize, PrintPicture* picture, QString* error);

// The picture decoded no larger than `size` pixels needs (a null image when it cannot be read).
QImage DecodeForPrint(const QString& path, QSize size);

// Draws one page on a painter that is active on `device`, at `dotsPerTenthMm` device pixels per 0.1 mm.
void DrawPrintPage(const PrintPage& page, QPainter& painter, QPaintDevice& device, double dotsPerTenthMm);

// Draws the pages on a painter that is active on `device`, at `dotsPerTenthMm` device pixels
// per 0.1 mm, starting a new device page between pages.
void DrawPrintDocument(const TSPrint& document, QPainter& painter, QPagedPaintDevice& device, double dotsPerTenthMm);

}  // namespace kv::viewer
