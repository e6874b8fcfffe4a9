#pragma once
// Bilinear resizing of pixmaps, bit-exact on every machine: the display copy and the export share it.

#include "platform/pixmap.h"

#include <QImage>
#include <optional>

// A new pixmap of breite x hoehe with the channels of quelle, each target pixel mixed from at most 2 x 2
// source pixels; none when a side is not positive, the source is empty or memory runs out.
std::optional<Pixmap> bilinear_skalieren(const PixmapSicht& quelle, int breite, int hoehe);

// The same pixel values as a QImage::Format_RGB32 (0xffRRGGBB, grey as equal channels) for drawing;
// a null QImage when a side is not positive, the source is empty or memory runs out.
QImage bilinear_skalieren_anzeige(const PixmapSicht& quelle, int breite, int hoehe);
