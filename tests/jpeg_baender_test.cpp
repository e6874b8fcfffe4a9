// Encoding in bands: the joined stream is byte for byte what one encoder writes, for awkward sizes, grey and
// colour, smooth and noisy content, and any number of bands.

#include "export/jpeg_baender.h"
#include "export/jpeg_schreiben.h"
#include "jpeg_hilfen.h"
#include "workspace/einlesen_kern.h"

#include <QProcess>

#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <random>

namespace {

enum class Inhalt { Glatt, Rauschen, Gemischt };

// A picture of b x h with k channels: smooth gradients (short codes), noise (long codes, many 0xFF bytes in
// the entropy data), or noise in blocks on a gradient (DC values that jump from band to band).
Pixmap bild_bauen(int b, int h, int k, Inhalt inhalt, unsigned saat) {
    Pixmap bild = *pixmap_anlegen(b, h, k);
    std::mt19937 zufall(saat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            for (int c = 0; c < k; ++c) {
                const int glatt = (x * (60 + 70 * c) / b + y * 180 / h + 20 * c) % 256;
                const int rauschen = static_cast<int>(zufall() & 255);
                int wert = glatt;
                if (inhalt == Inhalt::Rauschen) wert = rauschen;
                if (inhalt == Inhalt::Gemischt) wert = ((x / 8 + y / 8) % 3 == 0) ? rauschen : glatt;
                bild.zeile(y)[x * k + c] = static_cast<std::uint8_t>(wert);
            }
    return bild;
}

TEST(JpegBaender, GleicheBytesWieEinKodierer) {
    struct Fall {
        int b, h, k;
        Inhalt inhalt;
    };
    const Fall faelle[] = {
        {1, 1, 3, Inhalt::Rauschen},     {1, 130, 1, Inhalt::Gemischt},   {7, 16, 3, Inhalt::Rauschen},
        {17, 17, 3, Inhalt::Glatt},      {33, 48, 1, Inhalt::Rauschen},   {64, 64, 3, Inhalt::Gemischt},
        {100, 113, 3, Inhalt::Rauschen}, {251, 97, 3, Inhalt::Glatt},     {250, 200, 1, Inhalt::Glatt},
        {129, 241, 3, Inhalt::Gemischt}, {31, 1000, 3, Inhalt::Rauschen}, {640, 33, 3, Inhalt::Gemischt},
    };
    unsigned saat = 1;
    for (const Fall& f : faelle) {
        const Pixmap bild = bild_bauen(f.b, f.h, f.k, f.inhalt, saat++);
        const std::optional<QByteArray> einzeln = jpeg_einzeln_kodieren(bild.sicht());
        ASSERT_TRUE(einzeln);
        const int mcu_zeilen = (f.h + 15) / 16;
        for (int baender : {2, 3, 4, 7}) {
            const std::optional<QByteArray> verbunden = jpeg_baender_kodieren(bild.sicht(), baender);
            // no MCU row for each band besides the last row: the bands refuse, and jpeg_kodieren's one
            // encoder takes over
            if (mcu_zeilen <= baender) {
                EXPECT_FALSE(verbunden) << f.b << "x" << f.h << " in " << baender;
                continue;
            }
            ASSERT_TRUE(verbunden) << f.b << "x" << f.h << " in " << baender;
            EXPECT_EQ(*verbunden, *einzeln) << f.b << "x" << f.h << "x" << f.k << " in " << baender;
        }
    }
}

// Inner bands start at any row of the photo a view may begin with, and rows may lie apart in memory.
TEST(JpegBaender, AusschnittMitZeilenabstand) {
    const Pixmap gross = bild_bauen(300, 260, 3, Inhalt::Gemischt, 9);
    const PixmapSicht sicht = gross.sicht(13, 7, 211, 203);
    EXPECT_EQ(jpeg_baender_kodieren(sicht, 3), jpeg_einzeln_kodieren(sicht));
    EXPECT_EQ(jpeg_kodieren(sicht), jpeg_einzeln_kodieren(sicht));
}

// The tools' pipeline: the PPM of djpeg, encoded by cjpeg at quality 95.
QByteArray djpeg_cjpeg(const QString& pfad) {
    QProcess djpeg;
    QProcess cjpeg;
    djpeg.setStandardOutputProcess(&cjpeg);
    cjpeg.start(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("95")});
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-ppm"), pfad});
    if (!djpeg.waitForFinished(60000) || !cjpeg.waitForFinished(60000)) return {};
    if (djpeg.exitCode() != 0 || cjpeg.exitCode() != 0) return {};
    return cjpeg.readAllStandardOutput();
}

// An unscaled export of the whole photo writes the bytes of decoding and encoding it with libjpeg's tools.
TEST(JpegBaender, GanzesFotoWieDjpegUndCjpeg) {
    const Pixmap bild = bild_bauen(403, 301, 3, Inhalt::Gemischt, 5);
    const std::vector<std::uint8_t> pixel(bild.zeile(0), bild.zeile(0) + 403 * 301 * 3);
    ASSERT_EQ(bild.zeilenabstand, 403 * 3);
    ASSERT_TRUE(
        jpeg_hilfen::datei_schreiben("foto.jpg", jpeg_hilfen::jpeg_bauen(pixel, 403, 301, 3, JCS_RGB, 90)));
    const EinleseErgebnis foto = foto_einlesen("foto.jpg", 800, 600, 1u << 30);
    ASSERT_FALSE(foto.fehler);
    const QByteArray werkzeuge = djpeg_cjpeg(QStringLiteral("foto.jpg"));
    ASSERT_FALSE(werkzeuge.isEmpty());
    EXPECT_EQ(jpeg_kodieren(foto.bild.foto.sicht()), werkzeuge);
    for (int baender : {2, 3, 7})
        EXPECT_EQ(jpeg_baender_kodieren(foto.bild.foto.sicht(), baender), werkzeuge) << baender;
}

TEST(JpegBaender, UngueltigeBilderUndEinBandGebenNichts) {
    const Pixmap bild = bild_bauen(40, 40, 3, Inhalt::Glatt, 2);
    PixmapSicht ohne_daten = bild.sicht();
    ohne_daten.daten = nullptr;
    PixmapSicht zu_hoch = bild.sicht();
    zu_hoch.hoehe = JPEG_MAX_DIMENSION + 1;
    for (const PixmapSicht& s : {ohne_daten, zu_hoch, bild.sicht(0, 0, 40, 0)})
        EXPECT_FALSE(jpeg_baender_kodieren(s, 2));
    EXPECT_FALSE(jpeg_baender_kodieren(bild.sicht(), 1));
}

} // namespace
