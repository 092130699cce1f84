#pragma once
// The arithmetic of a conversion: how far a picture is scaled, where its result goes and in
// which format it is written.
#include <QSize>
#include <QString>

#include "viewer/convert/conversion_options.h"

namespace kv::viewer {

// The smaller of boxWidth / width and boxHeight / height; 1 for an empty picture. Not capped at
// 1: a small picture is enlarged until it touches the box.
double FitFactor(int boxWidth, int boxHeight, int width, int height);

// The size a width x height picture is resized to for the box. A picture not wider than the
// box's height is fitted into the box turned upright, so portrait pictures keep a long side as
// long as the landscape box's. Each side is rounded to the nearest whole number, halves to even.
QSize DownscaledSize(int width, int height, int boxWidth, int boxHeight);

// Reads a custom box side as a whole number; false with the class library's conversion text.
bool ReadBoxSide(const QString& text, int* value, QString* error);

// Where the result of `source` is written.
QString OutputPath(const QString& source, const ConversionOptions& options);

// The imaging format a result is written in: the type's own, or for kKeepType the format the
// source was read as.
int OutputFormat(int type, int sourceFormat);

}  // namespace kv::viewer
