#pragma once
// Writing pixmaps as baseline JPEG, quality 95, three components.

#include "platform/pixmap.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The JPEG file of bild in memory (grey becomes three equal channels, no markers beyond libjpeg's defaults);
// none when a side is not positive, the view is empty or libjpeg fails.
std::optional<QByteArray> jpeg_kodieren(const PixmapSicht& bild);

// Encodes bild and replaces the file at pfad atomically; on any failure false, and a file already there
// stays untouched.
bool jpeg_datei_schreiben(const QString& pfad, const PixmapSicht& bild);
