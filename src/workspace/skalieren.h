#pragma once
// Bilinear resizing of pixmaps, bit-exact on every machine: the display copy and the export share it.

#include "platform/pixmap.h"

#include <QImage>
#include <optional>

// A breite x hoehe pixmap mixed from quelle (same channels); none for a side <= 0, no source or no memory.
std::optional<Pixmap> bilinear_skalieren(const PixmapSicht& quelle, int breite, int hoehe);

// The same values as Format_RGB32 (0xffRRGGBB, grey as equal channels) for the canvas; null on failure.
QImage bilinear_skalieren_anzeige(const PixmapSicht& quelle, int breite, int hoehe);
