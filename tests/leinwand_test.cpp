// The canvas's picture: prompt text, photo and selection frame, sampled from the surface.

#include "nahtstellen.h"
#include "platform/leinwand.h"
#include "platform/zeichnen.h"
#include "programm_fixture.h"
#include "workspace/leinwand_zeichnen.h"
#include "workspace/skalieren.h"

#include <QPainter>
#include <cmath>
#include <tuple>

namespace {

class Leinwandbild : public MitProgramm {
  protected:
    static QRgb pixel(int x, int y) { return zustand.leinwand->flaeche().pixel(x, y) & 0xffffffu; }

    static void foto_zeigen() {
        QImage bild(100, 80, QImage::Format_RGB32);
        bild.fill(QColor(10, 120, 200));
        zustand.anzeige_bild = bild;
        zustand.anzeige_breite = 100;
        zustand.anzeige_hoehe = 80;
        zustand.bild_geladen = 1;
    }
};

TEST_F(Leinwandbild, OhneFotoDerTextInSchwarzAbFuenfzig) {
    zustand.auswahl_aktiv = 1;
    leinwand_zeichnen();
    const QImage& f = zustand.leinwand->flaeche();
    int links = f.width(), oben = f.height(), dunkel = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 700; ++x)
            if (qGray(f.pixel(x, y)) < 128) {
                links = std::min(links, x);
                oben = std::min(oben, y);
                ++dunkel;
            }
    EXPECT_GT(dunkel, 500);
    EXPECT_GE(links, 50);
    EXPECT_LE(links, 56);
    EXPECT_GE(oben, 50);
    EXPECT_LE(oben, 60);
    EXPECT_EQ(pixel(0, 0), 0xffffffu);
    EXPECT_FALSE(zustand.leinwand->veraltet());
}

TEST_F(Leinwandbild, FotoObenLinksUndSonstWeiss) {
    foto_zeigen();
    leinwand_zeichnen();
    EXPECT_EQ(pixel(0, 0), qRgb(10, 120, 200) & 0xffffffu);
    EXPECT_EQ(pixel(99, 79), qRgb(10, 120, 200) & 0xffffffu);
    EXPECT_EQ(pixel(100, 79), 0xffffffu);
    EXPECT_EQ(pixel(99, 80), 0xffffffu);
}

TEST_F(Leinwandbild, RahmenInDerRahmenfarbeMitEndpunkten) {
    foto_zeigen();
    zustand.rahmenfarbe = zustand.rahmenfarbe.Create(255, 0, 0);
    zustand.auswahl_aktiv = 1;
    // corners given bottom-right first: the same rectangle
    zustand.auswahl_x1 = 60;
    zustand.auswahl_y1 = 50;
    zustand.auswahl_x2 = 20;
    zustand.auswahl_y2 = 10;
    leinwand_zeichnen();
    const QRgb rot = 0xff0000u;
    for (const QPoint p : {QPoint(20, 10), QPoint(60, 10), QPoint(60, 50), QPoint(20, 50), QPoint(40, 10),
                           QPoint(60, 30), QPoint(40, 50), QPoint(20, 30)})
        EXPECT_EQ(pixel(p.x(), p.y()), rot) << p.x() << "," << p.y();
    EXPECT_EQ(pixel(40, 30), qRgb(10, 120, 200) & 0xffffffu);
    EXPECT_EQ(pixel(61, 50), qRgb(10, 120, 200) & 0xffffffu);
    EXPECT_EQ(pixel(20, 51), qRgb(10, 120, 200) & 0xffffffu);
}

TEST_F(Leinwandbild, DruckOhneBewegungEinPunktUndRandHinterDemFoto) {
    foto_zeigen();
    zustand.rahmenfarbe = zustand.rahmenfarbe.Create(0, 0, 0);
    zustand.auswahl_aktiv = 1;
    zustand.auswahl_x1 = zustand.auswahl_x2 = 30;
    zustand.auswahl_y1 = zustand.auswahl_y2 = 40;
    leinwand_zeichnen();
    EXPECT_EQ(pixel(30, 40), 0u);
    EXPECT_NE(pixel(31, 40), 0u);
    EXPECT_NE(pixel(30, 41), 0u);
    // a frame reaching the photo's right and bottom edge lies on the first white column and row
    zustand.auswahl_x1 = 0;
    zustand.auswahl_y1 = 0;
    zustand.auswahl_x2 = 100;
    zustand.auswahl_y2 = 80;
    leinwand_zeichnen();
    EXPECT_EQ(pixel(100, 40), 0u);
    EXPECT_EQ(pixel(50, 80), 0u);
    EXPECT_EQ(pixel(101, 40), 0xffffffu);
}

TEST_F(Leinwandbild, NeuZeichnenWirdAlsEinEreignisGemeldet) {
    zustand.leinwand->neu_zeichnen_anfordern();
    zustand.leinwand->neu_zeichnen_anfordern();
    zustand.leinwand->repaint();
    zustand.leinwand->repaint();
    EXPECT_TRUE(ereignis_wartet(EreignisArt::GadgetPaint, zustand.leinwand));
    EXPECT_EQ(ereignisse_wartend(), 1);
    Ereignis e;
    ASSERT_TRUE(ereignis_holen(e));
    leinwand_zeichnen();
    zustand.leinwand->repaint();
    EXPECT_EQ(ereignisse_wartend(), 0);
}

} // namespace

// On a screen of a device pixel ratio above 1: the surface, the photo's copy and the frame at device
// resolution, the logical state untouched; back at 1 the copy is today's again, byte for byte.
class LeinwandGeraetepixel : public Leinwandbild {
  protected:
    void TearDown() override {
        zustand.leinwand->verhaeltnis_vorgeben(0.0);
        Leinwandbild::TearDown();
    }

    // A photo of fine noise, shown as the intake shows it at a ratio of 1.
    static void rauschfoto_zeigen(int b, int h) {
        std::optional<Pixmap> foto = pixmap_anlegen(b, h, 3);
        ASSERT_TRUE(foto);
        std::uint32_t z = 7;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < b * 3; ++i) {
                z = z * 1664525u + 1013904223u;
                foto->zeile(y)[i] = static_cast<std::uint8_t>(z >> 24);
            }
        zustand.foto = *foto;
        zustand.anzeige_faktor = 1.0f;
        zustand.anzeige_breite = b;
        zustand.anzeige_hoehe = h;
        zustand.anzeige_bild = als_qimage(bilinear_skalieren_anzeige(zustand.foto.sicht(), b, h));
        zustand.bild_geladen = 1;
    }

    // The device rectangle [x1, x2) x [y1, y2) has farbe everywhere.
    static bool ganz_in(const QImage& f, int x1, int y1, int x2, int y2, QRgb farbe) {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if ((f.pixel(x, y) & 0xffffffu) != farbe) return false;
        return true;
    }
};

// A paint that finds the surface made for another ratio asks for a redraw, as for a stale one.
TEST_F(LeinwandGeraetepixel, NeuesVerhaeltnisMeldetEinNeuZeichnen) {
    leinwand_zeichnen();
    zustand.leinwand->repaint();
    ASSERT_EQ(ereignisse_wartend(), 0);
    zustand.leinwand->verhaeltnis_vorgeben(2.0);
    zustand.leinwand->repaint();
    EXPECT_TRUE(ereignis_wartet(EreignisArt::GadgetPaint, zustand.leinwand));
    Ereignis e;
    ASSERT_TRUE(ereignis_holen(e));
    leinwand_zeichnen();
    zustand.leinwand->repaint();
    EXPECT_EQ(ereignisse_wartend(), 0);
    EXPECT_EQ(zustand.leinwand->flaeche().devicePixelRatio(), 2.0);
}

TEST_F(LeinwandGeraetepixel, FotoUndRahmenInGeraetepixelnOhneLogischeAenderung) {
    rauschfoto_zeigen(300, 240);
    const QImage bei_eins = zustand.anzeige_bild;
    zustand.rahmenfarbe = zustand.rahmenfarbe.Create(255, 0, 0);
    zustand.auswahl_aktiv = 1;
    zustand.auswahl_x1 = 21;
    zustand.auswahl_y1 = 11;
    zustand.auswahl_x2 = 61;
    zustand.auswahl_y2 = 51;
    const QRgb rot = 0xff0000u;
    for (const double r : {2.0, 1.5}) {
        SCOPED_TRACE(r);
        zustand.leinwand->verhaeltnis_vorgeben(r);
        leinwand_zeichnen();
        const QImage& f = zustand.leinwand->flaeche();
        EXPECT_EQ(f.devicePixelRatio(), r);
        EXPECT_EQ(f.size(), geraete_groesse(zustand.leinwand->size(), r));
        const QSize geraet = geraete_groesse({300, 240}, r);
        EXPECT_EQ(zustand.anzeige_bild, als_qimage(bilinear_skalieren_anzeige(
                                            zustand.foto.sicht(), geraet.width(), geraet.height())));
        EXPECT_EQ(zustand.anzeige_bild.devicePixelRatio(), r);
        EXPECT_EQ(std::tie(zustand.anzeige_faktor, zustand.anzeige_breite, zustand.anzeige_hoehe),
                  std::make_tuple(1.0f, 300, 240));
        EXPECT_EQ(std::tie(zustand.auswahl_x1, zustand.auswahl_y1, zustand.auswahl_x2, zustand.auswahl_y2),
                  std::make_tuple(21, 11, 61, 51));
        // the copy unscaled at the top-left corner, white past it
        for (const QPoint p :
             {QPoint(0, 0), QPoint(geraet.width() - 1, geraet.height() - 1), QPoint(200, 300)})
            EXPECT_EQ(f.pixel(p), zustand.anzeige_bild.pixel(p)) << p.x() << "," << p.y();
        EXPECT_EQ(f.pixel(geraet.width(), 10) & 0xffffffu, 0xffffffu);
        // every side round(r) device pixels wide from where its logical pixel begins, corners closed
        const int t = static_cast<int>(std::lround(r));
        const int x1 = geraete_koordinate(21, r), y1 = geraete_koordinate(11, r);
        const int x2 = geraete_koordinate(61, r), y2 = geraete_koordinate(51, r);
        EXPECT_TRUE(ganz_in(f, x1, y1, x2 + t, y1 + t, rot));
        EXPECT_TRUE(ganz_in(f, x1, y2, x2 + t, y2 + t, rot));
        EXPECT_TRUE(ganz_in(f, x1, y1, x1 + t, y2 + t, rot));
        EXPECT_TRUE(ganz_in(f, x2, y1, x2 + t, y2 + t, rot));
        // and not wider
        EXPECT_EQ(f.pixel(x1 + t, y1 + t), zustand.anzeige_bild.pixel(x1 + t, y1 + t));
        EXPECT_EQ(f.pixel(x2 - 1, y2 - 1), zustand.anzeige_bild.pixel(x2 - 1, y2 - 1));
        EXPECT_EQ(f.pixel(x1 - 1, y1), zustand.anzeige_bild.pixel(x1 - 1, y1));
        EXPECT_EQ(f.pixel(x1, y2 + t), zustand.anzeige_bild.pixel(x1, y2 + t));
    }
    zustand.leinwand->verhaeltnis_vorgeben(0.0);
    leinwand_zeichnen();
    EXPECT_EQ(zustand.anzeige_bild.devicePixelRatio(), 1.0);
    EXPECT_EQ(zustand.anzeige_bild, bei_eins);
    EXPECT_EQ(zustand.leinwand->flaeche().size(), zustand.leinwand->size());
}

// The canvas text is rendered at the device resolution: twice as large in device pixels at 2 (within the
// glyphs' own rounding at the two sizes), from where (50, 50) begins.
TEST_F(LeinwandGeraetepixel, TextInGeraetepixeln) {
    ASSERT_TRUE(zustand.leinwand_schrift);
    const auto dunkle_flaeche = [] {
        const QImage& f = zustand.leinwand->flaeche();
        QRect r;
        for (int y = 0; y < std::min(f.height(), 400); ++y)
            for (int x = 0; x < f.width(); ++x)
                if (qGray(f.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
        return r;
    };
    leinwand_zeichnen();
    const QRect eins = dunkle_flaeche();
    zustand.leinwand->verhaeltnis_vorgeben(2.0);
    leinwand_zeichnen();
    const QRect zwei = dunkle_flaeche();
    ASSERT_FALSE(eins.isEmpty());
    EXPECT_NEAR(zwei.left(), 2 * eins.left(), 3);
    EXPECT_NEAR(zwei.top(), 2 * eins.top(), 3);
    EXPECT_NEAR(zwei.width(), 2 * eins.width(), eins.width() / 50);
    EXPECT_NEAR(zwei.height(), 2 * eins.height(), 4);
}

// No memory for the copy at the new ratio: the old copy stays and is shown at its logical size, scaled.
TEST_F(LeinwandGeraetepixel, OhneSpeicherBleibtDieAlteKopieInIhrerLogischenGroesse) {
    rauschfoto_zeigen(300, 240);
    const QImage bei_eins = zustand.anzeige_bild;
    nahtstellen.speichergrenze = [] { return std::uint64_t{1000}; };
    zustand.leinwand->verhaeltnis_vorgeben(2.0);
    leinwand_zeichnen();
    EXPECT_EQ(zustand.anzeige_bild.cacheKey(), bei_eins.cacheKey());
    const QImage& f = zustand.leinwand->flaeche();
    EXPECT_EQ(f.pixel(2 * 150 + 1, 2 * 100 + 1), bei_eins.pixel(150, 100));
    EXPECT_EQ(f.pixel(599, 479), bei_eins.pixel(299, 239));
    EXPECT_EQ(f.pixel(600, 479) & 0xffffffu, 0xffffffu);
}
