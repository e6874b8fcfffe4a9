#pragma once
// Reading JPEG files into pixmaps with libjpeg's default decoding (full size, no quantisation).

#include "platform/pixmap.h"

#include <QString>
#include <cstdint>

// How a read went: a picture, nothing usable, or a picture too big to hold.
enum class LeseErgebnis { Gelesen, KeinJpeg, ZuGross };

// Decodes the JPEG at pfad: one component gives a grey pixmap, three give RGB, any other count fails.
// Warnings are ignored (a file ending early still gives a picture), fatal errors give KeinJpeg.
// A picture of more than grenze bytes (or one that does not pass pixmap_passt) gives ZuGross.
// foto is written only on success.
LeseErgebnis jpeg_lesen(const QString& pfad, Pixmap& foto, std::uint64_t grenze = arbeitsspeicher_bytes());
