#pragma once
// Encoding a picture in bands of whole MCU rows, each by its own libjpeg encoder on its own thread, joined
// into the bytes one encoder writes.

#include "platform/pixmap.h"

#include <QByteArray>
#include <optional>

// The stream of bild from baender encoders (and one more for the last MCU row), byte for byte what
// jpeg_einzeln_kodieren gives; none when fewer than two bands are asked for, the picture has no MCU row for
// each band besides its last row, or any band fails (then the one encoder is the way). All helper threads
// end before it returns.
std::optional<QByteArray> jpeg_baender_kodieren(const PixmapSicht& bild, int baender);
