// The preview panel: where the picture goes, and nearest-neighbour scaling of grey and RGB pixmaps.

#include "platform/vorschau.h"

#include <QImage>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

// A pixmap with the given rows; abstand leaves unused bytes at the end of each row.
Pixmap pixmap_aus(int breite, int hoehe, int kanaele, std::initializer_list<int> werte, int abstand = 0) {
    Pixmap p;
    p.breite = breite;
    p.hoehe = hoehe;
    p.kanaele = kanaele;
    p.zeilenabstand = abstand ? abstand : breite * kanaele;
    const auto groesse = static_cast<std::size_t>(p.zeilenabstand * hoehe);
    p.speicher =
        std::shared_ptr<std::uint8_t>(new std::uint8_t[groesse](), std::default_delete<std::uint8_t[]>());
    auto wert = werte.begin();
    for (int y = 0; y < hoehe; ++y)
        for (int i = 0; i < breite * kanaele; ++i)
            p.zeile(y)[i] = static_cast<std::uint8_t>(*wert++);
    return p;
}

std::vector<QRgb> zeile(const QImage& bild, int y) {
    std::vector<QRgb> werte;
    for (int x = 0; x < bild.width(); ++x)
        werte.push_back(bild.pixel(x, y) & 0xffffffu);
    return werte;
}

TEST(VorschauZiel, GleichmaessigSkaliertUndZentriert) {
    struct Fall {
        int panel_b, panel_h, bild_b, bild_h;
        VorschauMass mass;
        QRect ziel;
    };
    const Fall faelle[] = {
        {600, 450, 600, 450, VorschauMass::Einpassen, {0, 0, 600, 450}},
        {450, 900, 600, 1200, VorschauMass::Einpassen, {0, 0, 450, 900}},
        // the smaller factor wins, the other side is centred
        {100, 100, 200, 100, VorschauMass::Einpassen, {0, 25, 100, 50}},
        {100, 100, 100, 200, VorschauMass::Einpassen, {25, 0, 50, 100}},
        // by width only: 600 x 1200 at 429 / 600 is 858 high in a panel of 859
        {429, 859, 600, 1200, VorschauMass::NachBreite, {0, 0, 429, 858}},
        // by width, even when the height then overhangs
        {100, 40, 100, 100, VorschauMass::NachBreite, {0, -30, 100, 100}},
        {0, 0, 600, 450, VorschauMass::NachBreite, {}},
        {600, 450, 0, 0, VorschauMass::Einpassen, {}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(vorschau_ziel(f.panel_b, f.panel_h, f.bild_b, f.bild_h, f.mass), f.ziel)
            << f.panel_b << "x" << f.panel_h << " " << f.bild_b << "x" << f.bild_h;
}

TEST(NaechsterNachbar, WiederholtUndLaesstPixelAus) {
    // grey 2 x 1 doubled: each pixel repeated, grey as three equal channels
    const Pixmap grau = pixmap_aus(2, 1, 1, {10, 200});
    const QImage doppelt = naechster_nachbar(grau.sicht(), 4, 2);
    const std::vector<QRgb> erwartet = {0x0a0a0a, 0x0a0a0a, 0xc8c8c8, 0xc8c8c8};
    EXPECT_EQ(zeile(doppelt, 0), erwartet);
    EXPECT_EQ(zeile(doppelt, 1), erwartet);

    // RGB 3 x 1 to 2 x 1: the centres fall on the first and the last pixel, the middle one is dropped
    const Pixmap rgb = pixmap_aus(3, 1, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255});
    EXPECT_EQ(zeile(naechster_nachbar(rgb.sicht(), 2, 1), 0), (std::vector<QRgb>{0xff0000, 0x0000ff}));
}

TEST(NaechsterNachbar, GleicheGroesseKopiertUndBeachtetZeilenabstand) {
    const Pixmap rgb = pixmap_aus(2, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 8);
    const QImage bild = naechster_nachbar(rgb.sicht(), 2, 2);
    EXPECT_EQ(zeile(bild, 0), (std::vector<QRgb>{0x010203, 0x040506}));
    EXPECT_EQ(zeile(bild, 1), (std::vector<QRgb>{0x070809, 0x0a0b0c}));
    EXPECT_TRUE(naechster_nachbar(Pixmap{}.sicht(), 2, 2).isNull());
}

TEST(VorschauPanel, ZeigtDasBildZentriertImPanel) {
    QWidget eltern;
    eltern.resize(50, 50);
    auto* vorschau = new Vorschau(VorschauMass::Einpassen, &eltern);
    vorschau->setGeometry(0, 0, 4, 4);
    vorschau->bild_setzen(pixmap_aus(2, 1, 1, {20, 100}));
    eltern.show();
    const QImage gezeigt = vorschau->grab().toImage();
    ASSERT_EQ(gezeigt.size(), QSize(4, 4));
    // rows 1 and 2 hold the picture, doubled; rows 0 and 3 are the panel's background
    EXPECT_EQ(zeile(gezeigt, 1), (std::vector<QRgb>{0x141414, 0x141414, 0x646464, 0x646464}));
    EXPECT_EQ(zeile(gezeigt, 2), zeile(gezeigt, 1));
    EXPECT_NE(gezeigt.pixel(0, 0), gezeigt.pixel(0, 1));
    EXPECT_NE(gezeigt.pixel(3, 3), gezeigt.pixel(3, 2));

    // a new size rescales
    vorschau->resize(2, 4);
    EXPECT_EQ(vorschau->ziel(), QRect(0, 1, 2, 1));
}

} // namespace
