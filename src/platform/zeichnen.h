#pragma once
// The drawing layer on a canvas surface (RGB32): plain pixel code, clipped to the surface.

#include <QImage>
#include <QString>

class BildSchrift;

// Fills the whole surface with farbe (0xRRGGBB).
void flaeche_leeren(QImage& flaeche, unsigned farbe);

// Copies bild (RGB32) unscaled with its top-left corner at (x, y).
void bild_zeichnen(QImage& flaeche, const QImage& bild, int x, int y);

// A one-pixel line from (x1, y1) to (x2, y2), both end pixels included; the colour replaces the pixels.
void linie_zeichnen(QImage& flaeche, int x1, int y1, int x2, int y2, unsigned farbe);

// Text with its top-left corner at (x, y) in schrift, or in the built-in font when schrift is null.
void text_zeichnen(QImage& flaeche, const BildSchrift* schrift, const QString& text, int x, int y,
                   unsigned farbe);
