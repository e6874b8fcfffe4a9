#pragma once
// Encoding pixmaps as baseline JPEG, quality 95, three components.

#include "platform/pixmap.h"

#include <QByteArray>
#include <cstddef>
#include <optional>

// The JPEG stream of bild (grey as three equal channels, only libjpeg's default markers); none on failure.
// Encoded in bands on the cores the process may use, with the bytes of one encoder.
std::optional<QByteArray> jpeg_kodieren(const PixmapSicht& bild);

// The same stream from up to baender encoders (1: one encoder), whatever the cores.
std::optional<QByteArray> jpeg_kodieren(const PixmapSicht& bild, int baender);

// The same stream from one libjpeg encoder on the calling thread: the path for one core and tiny pictures,
// and what the bands are held to.
std::optional<QByteArray> jpeg_einzeln_kodieren(const PixmapSicht& bild);

// The same in an array of at least platz bytes, cut to the stream's length but keeping its capacity, so a
// longer stream can be written on in place.
std::optional<QByteArray> jpeg_einzeln_kodieren(const PixmapSicht& bild, std::size_t platz);

// Bytes enough for the stream of bild that libjpeg never needs to grow the buffer; untouched pages of it
// cost no memory.
std::size_t jpeg_puffer_groesse(const PixmapSicht& bild);
