// The canvas's picture: prompt text, photo and selection frame, sampled from the surface.

#include "platform/leinwand.h"
#include "programm_fixture.h"
#include "workspace/leinwand_zeichnen.h"

#include <QPainter>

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
