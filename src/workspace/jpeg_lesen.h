#pragma once
// Reading JPEG files into pixmaps with libjpeg's default decoding (full size, no quantisation).

#include "platform/pixmap.h"

#include <QString>
#include <cstdint>

// How a read went: a picture, nothing usable (not JPEG, broken, CMYK), or a picture too big to hold.
enum class LeseErgebnis { Gelesen, KeinJpeg, ZuGross };

// Grey gives 1 channel, RGB 3; warnings pass, more than grenze bytes is ZuGross; foto changes only on
// success.
LeseErgebnis jpeg_lesen(const QString& pfad, Pixmap& foto, std::uint64_t grenze = arbeitsspeicher_bytes());
