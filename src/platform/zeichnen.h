#pragma once
// The drawing layer on a canvas surface (RGB32): plain pixel code, clipped to the surface. Coordinates are
// canvas (logical) pixels; a surface with a device pixel ratio r has r device pixels per canvas pixel, and
// the layer draws at that resolution. At a ratio of 1 both are the same.

#include "platform/geraete.h"
#include "platform/pixmap.h"

#include <QImage>
#include <QSize>
#include <QString>

class BildSchrift;

// A logical size in device pixels, side by side as geraete_laenge.
QSize geraete_groesse(QSize logisch, double verhaeltnis);

// bild as a QImage (Format_RGB32, bild's ratio) sharing its memory, which lives as long as either does; null
// for an empty one.
QImage als_qimage(const Rgb32Bild& bild);

// Fills the whole surface with farbe (0xRRGGBB).
void flaeche_leeren(QImage& flaeche, unsigned farbe);

// Copies bild (RGB32, made at the surface's ratio) unscaled, device pixel for device pixel, with its top-left
// corner at the canvas point (x, y). A picture of another ratio is drawn at its logical size, scaled.
void bild_zeichnen(QImage& flaeche, const QImage& bild, int x, int y);

// A line one canvas pixel wide from (x1, y1) to (x2, y2), both end pixels included; the colour replaces the
// pixels. Above a ratio of 1 it is round(ratio) device pixels wide everywhere, with no gap along it.
void linie_zeichnen(QImage& flaeche, int x1, int y1, int x2, int y2, unsigned farbe);

// Text with its top-left corner at (x, y) in schrift, or in the built-in font when schrift is null; made at
// the surface's resolution.
void text_zeichnen(QImage& flaeche, const BildSchrift* schrift, const QString& text, int x, int y,
                   unsigned farbe);
