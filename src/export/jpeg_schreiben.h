#pragma once
// Encoding pixmaps as baseline JPEG, quality 95, three components.

#include "platform/pixmap.h"

#include <QByteArray>
#include <optional>

// The JPEG stream of bild (grey as three equal channels, only libjpeg's default markers); none on failure.
std::optional<QByteArray> jpeg_kodieren(const PixmapSicht& bild);
