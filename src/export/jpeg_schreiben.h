#pragma once
// Writing pixmaps as baseline JPEG, quality 95, three components.

#include "platform/pixmap.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The JPEG stream of bild (grey as three equal channels, only libjpeg's default markers); none on failure.
std::optional<QByteArray> jpeg_kodieren(const PixmapSicht& bild);

// Encodes first, then replaces pfad atomically and durably (file and directory flushed); false on any
// failure, leaving a file already there untouched.
bool jpeg_datei_schreiben(const QString& pfad, const PixmapSicht& bild);
