#pragma once
// The image font for text on the canvas: a TrueType file rendered by FreeType, anti-aliased.

#include <QImage>
#include <QString>
#include <memory>

class BildSchrift {
  public:
    ~BildSchrift();
    BildSchrift(const BildSchrift&) = delete;
    BildSchrift& operator=(const BildSchrift&) = delete;

    // Loads datei at pixel size pixel; none when the file is missing or no font.
    static std::unique_ptr<BildSchrift> laden(const QString& datei, int pixel);

    // Blends text in farbe (0xRRGGBB) onto flaeche (RGB32) with its top-left corner at its pixel (x, y),
    // rendered at faktor times the loaded size (a surface of that many device pixels per logical one).
    void zeichnen(QImage& flaeche, const QString& text, int x, int y, unsigned farbe,
                  double faktor = 1.0) const;

  private:
    struct Innen;
    explicit BildSchrift(std::unique_ptr<Innen> innen);
    std::unique_ptr<Innen> innen_;
};

// The font file for the canvas: the Windows path where it exists, else fontconfig's match for
// Arial Bold, else "" (the built-in font is used then).
QString bildschrift_datei();
