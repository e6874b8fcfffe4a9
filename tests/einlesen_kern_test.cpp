// The intake core: the display copy made while the rows arrive is the resize of the decoded photo, bit for
// bit.

#include "jpeg_hilfen.h"
#include "workspace/einlesen_kern.h"
#include "workspace/jpeg_lesen.h"
#include "workspace/skalieren.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

namespace {

struct KernFall {
    const char* name;
    int b, h, k;
    bool progressiv;
    int cw, ch;
};

// The case's name in test listings, instead of a dump of its bytes.
void PrintTo(const KernFall& f, std::ostream* aus) {
    *aus << f.name;
}

// Texture in every channel, so a row taken from the wrong source row shows.
QByteArray foto(const KernFall& f) {
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(f.b * f.h * f.k));
    std::uint32_t z = 3;
    for (std::size_t i = 0; i < pixel.size(); ++i) {
        z = z * 1664525u + 1013904223u;
        pixel[i] = static_cast<std::uint8_t>((i / static_cast<std::size_t>(f.k * 7)) % 200 + (z >> 28));
    }
    return jpeg_hilfen::jpeg_bauen(pixel, f.b, f.h, f.k, f.k == 1 ? JCS_GRAYSCALE : JCS_RGB, 90,
                                   f.progressiv);
}

// The photo equals the plain decode, and the display copy the resize of it, row by row.
void pruefen(const EinleseErgebnis& e, const Pixmap& allein, const Rgb32Bild& referenz,
             const AnzeigeMasse& m) {
    ASSERT_EQ(e.bild.foto.breite, allein.breite);
    ASSERT_EQ(e.bild.foto.hoehe, allein.hoehe);
    ASSERT_EQ(e.bild.foto.kanaele, allein.kanaele);
    const auto bytes = static_cast<std::size_t>(allein.breite * allein.kanaele);
    for (int y = 0; y < allein.hoehe; ++y)
        ASSERT_EQ(std::memcmp(e.bild.foto.zeile(y), allein.zeile(y), bytes), 0) << "photo row " << y;
    EXPECT_EQ(e.bild.masse.faktor, m.faktor);
    ASSERT_EQ(e.bild.masse.breite, m.breite);
    ASSERT_EQ(e.bild.masse.hoehe, m.hoehe);
    ASSERT_EQ(e.bild.anzeige.leer(), referenz.leer());
    ASSERT_EQ(e.bild.anzeige.breite, referenz.breite);
    ASSERT_EQ(e.bild.anzeige.hoehe, referenz.hoehe);
    for (int y = 0; y < referenz.hoehe; ++y)
        ASSERT_EQ(std::memcmp(e.bild.anzeige.zeile(y), referenz.zeile(y),
                              static_cast<std::size_t>(referenz.breite) * 4),
                  0)
            << "display row " << y;
}

class EinleseKern : public ::testing::TestWithParam<KernFall> {};

TEST_P(EinleseKern, AnzeigeGleichtDerSkalierungDesFotos) {
    const KernFall f = GetParam();
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", foto(f)));
    Pixmap allein;
    ASSERT_EQ(jpeg_lesen("foto.jpg", allein), LeseErgebnis::Gelesen);
    const AnzeigeMasse m = anzeige_masse(f.b, f.h, f.cw, f.ch);
    const Rgb32Bild referenz = bilinear_skalieren_anzeige(allein.sicht(), m.breite, m.hoehe);
    // on a thread following the decoder, and between the decoder's rows
    for (const bool nebenher : {true, false}) {
        SCOPED_TRACE(nebenher);
        const EinleseErgebnis e =
            foto_einlesen("foto.jpg", f.cw, f.ch, std::numeric_limits<std::uint64_t>::max(), nebenher);
        ASSERT_FALSE(e.fehler);
        pruefen(e, allein, referenz, m);
    }
}

// On a screen of another device pixel ratio the copy is the same rule straight from the photo at the device
// size (never the logical copy enlarged), carrying the ratio; the logical scale stays as at a ratio of 1. The
// device size is rounded per side, so 1.5 meets odd logical sizes.
TEST_P(EinleseKern, AnzeigeInGeraetepixelnGleichtDerSkalierungDesFotos) {
    const KernFall f = GetParam();
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", foto(f)));
    Pixmap allein;
    ASSERT_EQ(jpeg_lesen("foto.jpg", allein), LeseErgebnis::Gelesen);
    const AnzeigeMasse logisch = anzeige_masse(f.b, f.h, f.cw, f.ch);
    for (const double r : {2.0, 1.5}) {
        const AnzeigeMasse m = anzeige_masse(f.b, f.h, f.cw, f.ch, r);
        EXPECT_EQ(std::tie(m.faktor, m.breite, m.hoehe),
                  std::tie(logisch.faktor, logisch.breite, logisch.hoehe));
        ASSERT_EQ(m.geraete_breite, static_cast<int>(std::floor(logisch.breite * r + 0.5)));
        ASSERT_EQ(m.geraete_hoehe, static_cast<int>(std::floor(logisch.hoehe * r + 0.5)));
        const Rgb32Bild referenz =
            bilinear_skalieren_anzeige(allein.sicht(), m.geraete_breite, m.geraete_hoehe);
        // one decoder with the copy on a second thread or between its rows, and in bands
        for (const EinleseWeise w : {EinleseWeise{1, true, nullptr, r}, EinleseWeise{1, false, nullptr, r},
                                     EinleseWeise{3, false, nullptr, r}}) {
            SCOPED_TRACE(testing::Message()
                         << "ratio " << r << " bands " << w.baender << " beside " << w.nebenher);
            const EinleseErgebnis e =
                foto_einlesen("foto.jpg", f.cw, f.ch, std::numeric_limits<std::uint64_t>::max(), w);
            ASSERT_FALSE(e.fehler);
            EXPECT_EQ(e.bild.masse.geraete_breite, m.geraete_breite);
            if (!referenz.leer()) {
                EXPECT_EQ(e.bild.anzeige.verhaeltnis, r);
            }
            pruefen(e, allein, referenz, logisch);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faelle, EinleseKern,
                         ::testing::Values(KernFall{"halbiert", 3760, 1000, 3, false, 1880, 900},
                                           KernFall{"grau_hoch", 1000, 3000, 1, false, 700, 500},
                                           KernFall{"krumm", 1001, 777, 3, false, 333, 250},
                                           KernFall{"progressiv", 640, 480, 3, true, 300, 200},
                                           KernFall{"passt", 200, 100, 3, false, 1880, 900},
                                           KernFall{"strich", 1, 3000, 1, false, 1880, 900}));

TEST(EinleseKernFehler, KeinJpegOderZuGross) {
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("text.jpg", "kein Bild"));
    const KernFall f{"", 400, 300, 3, false, 200, 100};
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", foto(f)));
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("nachspann.jpg", jpeg_hilfen::mit_kaputtem_nachspann(foto(f))));
    // 400 x 300 x 3 of photo and 133 x 100 x 4 of display copy
    const std::uint64_t bedarf = 360000 + 53200;
    ASSERT_EQ(einlese_bedarf(400, 300, 3, 133, 100), bedarf);
    const struct {
        const char* datei;
        std::uint64_t grenze;
        std::optional<EinleseFehler> erwartet;
    } faelle[] = {
        {"text.jpg", bedarf, EinleseFehler::KeinJpeg},
        {"nachspann.jpg", bedarf, EinleseFehler::KeinJpeg},
        {"fehlt.jpg", bedarf, EinleseFehler::KeinJpeg},
        {"foto.jpg", bedarf - 1, EinleseFehler::ZuGross},
        {"foto.jpg", bedarf, std::nullopt},
    };
    for (const auto& c : faelle) {
        const EinleseErgebnis e = foto_einlesen(c.datei, 200, 100, c.grenze);
        EXPECT_EQ(e.fehler, c.erwartet) << c.datei << " " << c.grenze;
        EXPECT_EQ(e.bild.foto.leer(), c.erwartet.has_value()) << c.datei;
    }
    EXPECT_FALSE(einlese_bedarf(65500, 65500, 3, -1, 1));
}

// The bound counts the copy at its device size: at a ratio of 2 four times the logical copy's bytes.
TEST(EinleseKernFehler, GrenzeZaehltDieKopieInGeraetepixeln) {
    const KernFall f{"", 400, 300, 3, false, 200, 100};
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", foto(f)));
    // 400 x 300 x 3 of photo and 266 x 200 x 4 of display copy (133 x 100 logical pixels)
    const std::uint64_t bedarf = 360000 + 212800;
    ASSERT_EQ(einlese_bedarf(400, 300, 3, 266, 200), bedarf);
    for (const int baender : {1, 3})
        for (const std::uint64_t grenze : {bedarf - 1, bedarf}) {
            const EinleseErgebnis e =
                foto_einlesen("foto.jpg", 200, 100, grenze, EinleseWeise{baender, false, nullptr, 2.0});
            EXPECT_EQ(e.fehler == EinleseFehler::ZuGross, grenze < bedarf) << baender << " " << grenze;
            if (!e.fehler) {
                EXPECT_EQ(e.bild.anzeige.breite, 266);
                EXPECT_EQ(e.bild.anzeige.hoehe, 200);
            }
        }
}

// The photo shown so far lends its memory to the next one where that fits, on the band path only, and gets
// it back untouched whenever the decoders have not written into it yet.
TEST(EinleseKernVorgaenger, SpeicherDesAltenFotosNurWoEsSicherIst) {
    const std::uint64_t ohne_grenze = std::numeric_limits<std::uint64_t>::max();
    const KernFall gross{"", 1800, 1300, 3, false, 400, 300}, klein{"", 1400, 1100, 3, false, 400, 300},
        groesser{"", 1900, 1100, 3, false, 400, 300}, winzig{"", 1000, 900, 1, false, 400, 300};
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("gross.jpg", foto(gross)));
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("klein.jpg", foto(klein)));
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("groesser.jpg", foto(groesser)));
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("winzig.jpg", foto(winzig)));
    ASSERT_TRUE(
        jpeg_hilfen::datei_schreiben("nachspann.jpg", jpeg_hilfen::mit_kaputtem_nachspann(foto(klein))));
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("text.jpg", "kein Bild"));
    Pixmap klein_allein;
    ASSERT_EQ(jpeg_lesen("klein.jpg", klein_allein), LeseErgebnis::Gelesen);
    const AnzeigeMasse klein_masse = anzeige_masse(1400, 1100, 400, 300);
    const Rgb32Bild klein_kopie =
        bilinear_skalieren_anzeige(klein_allein.sicht(), klein_masse.breite, klein_masse.hoehe);

    const struct {
        const char* vorher;
        const char* neu;
        int baender;
        bool geteilt;
        bool genommen;
        bool gelesen;
    } faelle[] = {
        {"gross.jpg", "klein.jpg", 2, false, true, true},
        // the same photo again fits its own memory exactly
        {"klein.jpg", "klein.jpg", 3, false, true, true},
        {"gross.jpg", "klein.jpg", 1, false, false, true},
        {"gross.jpg", "klein.jpg", 2, true, false, true},
        {"klein.jpg", "groesser.jpg", 2, false, false, true},
        // under 4 MiB: fresh memory costs little, and the store is not used for it either
        {"winzig.jpg", "winzig.jpg", 2, false, false, true},
        // the bands decline before anything is written (a segment after the scan), one decoder then fails
        {"gross.jpg", "nachspann.jpg", 2, false, false, false},
        {"gross.jpg", "text.jpg", 2, false, false, false},
    };
    for (const auto& c : faelle) {
        SCOPED_TRACE(testing::Message() << c.vorher << " -> " << c.neu << " bands " << c.baender
                                        << (c.geteilt ? " shared" : ""));
        Pixmap alt;
        ASSERT_EQ(jpeg_lesen(c.vorher, alt), LeseErgebnis::Gelesen);
        const std::uint8_t* alter_speicher = alt.speicher.get();
        const std::vector<std::uint8_t> alte_pixel(alter_speicher,
                                                   alter_speicher + alt.zeilenabstand * alt.hoehe);
        const Pixmap teilhaber = c.geteilt ? alt : Pixmap{};
        EinleseWeise w{c.baender, false};
        w.vorgaenger = &alt;
        const EinleseErgebnis e = foto_einlesen(c.neu, 400, 300, ohne_grenze, w);
        EXPECT_EQ(!e.fehler, c.gelesen);
        if (c.genommen) {
            EXPECT_TRUE(alt.leer());
            EXPECT_EQ(e.bild.foto.speicher.get(), alter_speicher);
        } else {
            ASSERT_FALSE(alt.leer());
            EXPECT_EQ(alt.speicher.get(), alter_speicher);
            EXPECT_EQ(std::memcmp(alt.speicher.get(), alte_pixel.data(), alte_pixel.size()), 0);
            EXPECT_NE(e.bild.foto.speicher.get(), alter_speicher);
        }
        if (c.gelesen && std::string(c.neu) == "klein.jpg")
            pruefen(e, klein_allein, klein_kopie, klein_masse);
    }
}

} // namespace
