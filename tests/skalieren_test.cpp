// Bilinear resizing against a per-pixel reference written straight from the arithmetic.

#include "platform/zeichnen.h"
#include "workspace/skalieren.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

// Fills a new picture with random bytes. The generator is passed by reference, so successive calls
// give different pictures, and std::mt19937 yields the same numbers everywhere, so a failure can
// be repeated. b and h must be positive, as the result of pixmap_anlegen is used unchecked.
Pixmap zufallsbild(int b, int h, int k, std::mt19937& zufall) {
    Pixmap bild = *pixmap_anlegen(b, h, k);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < b * k; ++i)
            bild.zeile(y)[i] = static_cast<std::uint8_t>(zufall() & 0xFF);
    return bild;
}

// Source index pair and weight along one axis, for target position i, without tables.
void referenz_achse(int i, int n, int n0, int& i0, int& i1, float& w) {
    // The roundings to float here and in the next line are part of the expected result: the final
    // value is cut to an integer, so a difference in the last bit of a weight can change a pixel
    // by one.
    const float r = static_cast<float>(static_cast<double>(n0) / static_cast<double>(n));
    // Pixel centres are mapped onto each other. From 40 to 20 pixels r is 2, so target 0 lies at
    // 0.5 * 2 - 0.5 = 0.5, halfway between source pixels 0 and 1.
    const float s = static_cast<float>((i + 0.5) * static_cast<double>(r) - 0.5);
    const double f = std::floor(static_cast<double>(s));
    // Left of the first source centre, which happens when enlarging: from 1 to 5 pixels target 0
    // lies at -0.4. The edge pixel is taken alone.
    if (f < 0) {
        i0 = i1 = 0;
        w = 0.0f;
    } else if (f >= n0 - 1) {
        // At or past the last centre there is no right neighbour, and i0 + 1 would read outside.
        // With a single source pixel, every target that is not below 0 ends here.
        i0 = i1 = n0 - 1;
        w = 0.0f;
    } else {
        i0 = static_cast<int>(f);
        i1 = i0 + 1;
        // The share of the right neighbour, from 0 to just under 1.
        w = s - static_cast<float>(i0);
    }
}

// Expected value of channel k at target x, y: blended along x in both source rows first, then
// between the two rows along y.
int referenz(const PixmapSicht& q, int b, int h, int x, int y, int k) {
    int x0, x1, y0, y1;
    float wx, wy;
    referenz_achse(x, b, q.breite, x0, x1, wx);
    referenz_achse(y, h, q.hoehe, y0, y1, wy);
    const double a = q.zeile(y0)[x0 * q.kanaele + k];
    const double bb = q.zeile(y0)[x1 * q.kanaele + k];
    const double c = q.zeile(y1)[x0 * q.kanaele + k];
    const double d = q.zeile(y1)[x1 * q.kanaele + k];
    const double oben = a + (bb - a) * static_cast<double>(wx);
    const double unten = c + (d - c) * static_cast<double>(wx);
    // Cut off, not rounded, and only once at the very end: 15 above and 15.5 below with wy 0.5
    // give 15.25, so 15.
    return static_cast<int>(oben + (unten - oben) * static_cast<double>(wy));
}

// Format_RGB32 stores each pixel as one 32-bit number 0xffRRGGBB in the machine's byte order, so
// reading it whole gives the same value on any processor.
std::uint32_t anzeige_pixel(const QImage& bild, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(bild.constScanLine(y))[x];
}

// Compares both variants with the reference at every pixel; stops at the first difference.
void pruefe_einen_weg(const PixmapSicht& q, int b, int h) {
    const std::optional<Pixmap> ergebnis = bilinear_skalieren(q, b, h);
    const QImage anzeige = als_qimage(bilinear_skalieren_anzeige(q, b, h));
    // The sizes, channels and format are settled before the loops, which would otherwise read past
    // a smaller result or misread its pixels.
    ASSERT_TRUE(ergebnis);
    ASSERT_EQ(ergebnis->breite, b);
    ASSERT_EQ(ergebnis->hoehe, h);
    ASSERT_EQ(ergebnis->kanaele, q.kanaele);
    ASSERT_EQ(anzeige.size(), QSize(b, h));
    ASSERT_EQ(anzeige.format(), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            // The top byte of a display pixel must be ff, also for grey sources.
            std::uint32_t erwartet_anzeige = 0xff000000u;
            for (int k = 0; k < q.kanaele; ++k) {
                const int erwartet = referenz(q, b, h, x, y, k);
                ASSERT_EQ(ergebnis->zeile(y)[x * q.kanaele + k], erwartet)
                    << "x " << x << " y " << y << " k " << k;
                // Grey is repeated in all three colour bytes: 0x80 * 0x010101 = 0x808080. For RGB
                // the shifts are 16, 8 and 0, so channel 0 becomes red.
                if (q.kanaele == 1)
                    erwartet_anzeige |= static_cast<std::uint32_t>(erwartet) * 0x010101u;
                else
                    erwartet_anzeige |= static_cast<std::uint32_t>(erwartet) << (16 - 8 * k);
            }
            ASSERT_EQ(anzeige_pixel(anzeige, x, y), erwartet_anzeige) << "x " << x << " y " << y;
        }
}

// The same on the four-lane path (where the processor has it) and on the two-lane one.
void pruefe_gegen_referenz(const PixmapSicht& q, int b, int h) {
    // The permission is a setting for the whole process, so it is set anew before each round.
    for (const bool breit : {true, false}) {
        SCOPED_TRACE(breit ? "vier Spuren" : "zwei Spuren");
        skalieren_breit_erlauben(breit);
        pruefe_einen_weg(q, b, h);
    }
    // Back to the wide path for the tests that follow. This is reached after a mismatch too, since
    // a failed ASSERT only leaves pruefe_einen_weg.
    skalieren_breit_erlauben(true);
}

// Source size b0 x h0 and target size b x h of one parameterised run.
struct Groessen {
    int b0, h0, b, h;
};

// Readable in the test's name: 13x1_nach_40x2.
void PrintTo(const Groessen& g, std::ostream* aus) {
    *aus << g.b0 << 'x' << g.h0 << "_nach_" << g.b << 'x' << g.h;
}

// Holds no state of its own; it only ties the size list below to the two tests that run with it.
class SkalierenReferenz : public ::testing::TestWithParam<Groessen> {};

TEST_P(SkalierenReferenz, GleichtDerReferenzBeiGrauUndRgb) {
    const Groessen g = GetParam();
    // Seeded from the sizes: each entry has its own pixels, the same on every run.
    std::mt19937 zufall(static_cast<unsigned>(g.b0 * 7919 + g.h0 * 31 + g.b * 7 + g.h));
    for (int k : {1, 3}) {
        SCOPED_TRACE(k);
        const Pixmap q = zufallsbild(g.b0, g.h0, k, zufall);
        pruefe_gegen_referenz(q.sicht(), g.b, g.h);
    }
}

TEST_P(SkalierenReferenz, LiestAusEinemAusschnittMitZeilenabstand) {
    const Groessen g = GetParam();
    std::mt19937 zufall(static_cast<unsigned>(g.b * 104729 + g.h));
    for (int k : {1, 3}) {
        SCOPED_TRACE(k);
        // random pixels all around the cut, so reading outside it changes the result
        const Pixmap gross = zufallsbild(g.b0 + 5, g.h0 + 4, k, zufall);
        // The cut leaves 3 columns on the left and 2 on the right, 2 rows above and 2 below. Its
        // rows are farther apart than they are long, so code that takes the width for the row
        // distance reads wrong pixels.
        const PixmapSicht ausschnitt = gross.sicht(3, 2, g.b0, g.h0);
        pruefe_gegen_referenz(ausschnitt, g.b, g.h);
    }
}

// Covers single pixels, rows and columns, where a neighbour is missing, and strong shrinking and
// enlarging. 101 to 100 and 97 to 98 let the weights drift slowly across their range. Target
// widths such as 199, 31 and 301 are not multiples of four, so a row's end does not fill a group
// of four lanes.
INSTANTIATE_TEST_SUITE_P(Groessen, SkalierenReferenz,
                         ::testing::Values(Groessen{1, 1, 1, 1}, Groessen{1, 1, 5, 3}, Groessen{1, 9, 4, 4},
                                           Groessen{13, 1, 1, 1}, Groessen{13, 1, 40, 2},
                                           Groessen{2, 2, 1, 1}, Groessen{7, 5, 3, 2},
                                           Groessen{17, 11, 40, 23}, Groessen{101, 67, 100, 66},
                                           Groessen{97, 61, 98, 62}, Groessen{640, 480, 199, 101},
                                           Groessen{333, 257, 31, 29}, Groessen{30, 20, 301, 203},
                                           Groessen{5, 7, 1, 7}));

// At equal size r is 1 and each target lies exactly on its source pixel with weight 0, so every
// byte must come through unchanged.
TEST(Skalieren, GleicheGroesseLaesstDasBildUnveraendert) {
    std::mt19937 zufall(5);
    for (int k : {1, 3}) {
        const Pixmap gross = zufallsbild(60, 40, k, zufall);
        const PixmapSicht q = gross.sicht(7, 3, 37, 29);
        const std::optional<Pixmap> ergebnis = bilinear_skalieren(q, 37, 29);
        ASSERT_TRUE(ergebnis);
        // Compared row by row over 37 * k bytes only, since the rows of the cut lie farther apart
        // than those of the result.
        for (int y = 0; y < 29; ++y)
            ASSERT_EQ(std::memcmp(ergebnis->zeile(y), q.zeile(y), static_cast<std::size_t>(37 * k)), 0) << y;
    }
}

// Blending equal values must give exactly that value. Weights that add up to slightly less than 1
// would make 127.99 out of 128, and cutting off would turn it into 127.
TEST(Skalieren, EineFarbeBleibtDieseFarbe) {
    const std::uint8_t farbe[3] = {255, 1, 128};
    Pixmap q = *pixmap_anlegen(23, 17, 3);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            std::memcpy(q.zeile(y) + 3 * x, farbe, 3);
    // Smaller, larger, a single pixel, and a change of height alone.
    for (const QSize ziel : {QSize(7, 5), QSize(61, 50), QSize(1, 1), QSize(23, 40)}) {
        const std::optional<Pixmap> ergebnis = bilinear_skalieren(q.sicht(), ziel.width(), ziel.height());
        ASSERT_TRUE(ergebnis);
        for (int y = 0; y < ziel.height(); ++y)
            for (int x = 0; x < ziel.width(); ++x)
                ASSERT_EQ(std::memcmp(ergebnis->zeile(y) + 3 * x, farbe, 3), 0) << x << "," << y;
        // The display copy packs the same colour into one number: ff for the top byte, then 255, 1
        // and 128 as ff, 01 and 80.
        const QImage anzeige = als_qimage(bilinear_skalieren_anzeige(q.sicht(), ziel.width(), ziel.height()));
        for (int y = 0; y < ziel.height(); ++y)
            for (int x = 0; x < ziel.width(); ++x)
                ASSERT_EQ(anzeige_pixel(anzeige, x, y), 0xffff0180u);
    }
}

// At exactly half the size every weight is 0.5, so the result can be checked with plain integer
// averages, independent of the reference above.
TEST(Skalieren, HalbierenMitteltNachbarpaare) {
    std::mt19937 zufall(11);
    const Pixmap q = zufallsbild(40, 30, 3, zufall);
    const auto wert = [&](int x, int y, int k) { return static_cast<int>(q.zeile(y)[3 * x + k]); };
    // only the width halved: pairs side by side
    const std::optional<Pixmap> breiter = bilinear_skalieren(q.sicht(), 20, 30);
    // both sides halved: 2 x 2 blocks
    const std::optional<Pixmap> beide = bilinear_skalieren(q.sicht(), 20, 15);
    ASSERT_TRUE(breiter && beide);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            for (int k = 0; k < 3; ++k) {
                // Integer division cuts off just as the scaler does: 5 and 8 give 13 / 2 = 6.
                ASSERT_EQ(breiter->zeile(y)[3 * x + k], (wert(2 * x, y, k) + wert(2 * x + 1, y, k)) / 2);
                // Each row of the 2 x 2 result covers source rows y and y + 1, so it is checked
                // once, at the even one.
                if (y % 2 == 0) {
                    // All four are summed before dividing, because the scaler cuts off only once.
                    // 1, 2, 2, 3 give 8 / 4 = 2, while averaging cut-off pairs, 1 and 2, would
                    // give 1.
                    const int summe = wert(2 * x, y, k) + wert(2 * x + 1, y, k) + wert(2 * x, y + 1, k) +
                                      wert(2 * x + 1, y + 1, k);
                    ASSERT_EQ(beide->zeile(y / 2)[3 * x + k], summe / 4);
                }
            }
}

// Above the size where the rows are shared among threads: the reference still holds, and every thread count
// gives the same bytes.
TEST(Skalieren, GeteiltGleichDerReferenzBeiJederFadenzahl) {
    std::mt19937 zufall(17);
    for (int k : {1, 3}) {
        SCOPED_TRACE(k);
        const Pixmap q = zufallsbild(1500, 1000, k, zufall);
        // 733 x 401 = 293933 target pixels, above the 2^18 where splitting starts
        pruefe_gegen_referenz(q.sicht(), 733, 401);
        // One thread is the yardstick for the explicit thread counts below.
        const std::optional<Pixmap> einer = bilinear_skalieren_faeden(q.sicht(), 733, 401, 1);
        ASSERT_TRUE(einer);
        // 401 rows do not divide evenly by 2, 3 or 4, so the shares are unequal and a row lost or
        // done twice at a seam would show.
        for (int faeden : {2, 3, 4}) {
            const std::optional<Pixmap> viele = bilinear_skalieren_faeden(q.sicht(), 733, 401, faeden);
            ASSERT_TRUE(viele);
            for (int y = 0; y < 401; ++y)
                ASSERT_EQ(std::memcmp(viele->zeile(y), einer->zeile(y), static_cast<std::size_t>(733 * k)), 0)
                    << faeden << " threads, row " << y;
        }
    }
}

// Rows announced in any steps give the copy made in one pass, also when enlarging (the last source row is
// read by several target rows) and when a source row is announced twice.
TEST(Skalieren, NachlaufGleichtDerAnzeigeInEinemZug) {
    std::mt19937 zufall(23);
    // One case each for shrinking, enlarging and equal size.
    for (const auto& [b0, h0, b, h] :
         {std::tuple{300, 200, 97, 61}, std::tuple{40, 30, 90, 70}, std::tuple{64, 64, 64, 64}}) {
        // 7 divides none of the three heights, and 1000 exceeds them all, so there the whole
        // picture arrives in one announcement after the empty one.
        for (int schritt : {1, 7, 1000}) {
            const Pixmap q = zufallsbild(b0, h0, 3, zufall);
            const Rgb32Bild ganz = bilinear_skalieren_anzeige(q.sicht(), b, h);
            AnzeigeNachlauf nachlauf;
            ASSERT_TRUE(nachlauf.beginnen(q.sicht(), b, h));
            // n is the total of source rows ready so far, not the number added; the first
            // announcement is of none.
            for (int n = 0; n < h0; n += schritt) {
                nachlauf.quellzeilen(n);
                nachlauf.quellzeilen(n);
                // unfinished: no copy yet
                if (n < h0 / 2) {
                    // Asked only in the first half, because the copy may be complete before the
                    // last source row: from 200 to 61 rows the last target row lies at about
                    // 197.86 and reads only rows 197 and 198.
                    EXPECT_TRUE(nachlauf.ergebnis().leer());
                }
            }
            // The loop stops below h0, so this call is what announces the last rows.
            nachlauf.quellzeilen(h0);
            const Rgb32Bild stueckweise = nachlauf.ergebnis();
            ASSERT_EQ(stueckweise.breite, ganz.breite);
            ASSERT_EQ(stueckweise.hoehe, ganz.hoehe);
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(std::memcmp(stueckweise.zeile(y), ganz.zeile(y), static_cast<std::size_t>(b) * 4),
                          0)
                    << b0 << "x" << h0 << " step " << schritt << " row " << y;
        }
    }
    // An empty source is refused at the start, and asking for the result anyway gives an empty
    // copy.
    AnzeigeNachlauf leer;
    EXPECT_FALSE(leer.beginnen(PixmapSicht{}, 3, 3));
    EXPECT_TRUE(leer.ergebnis().leer());
}

// Zero or negative targets and an empty source are answered without a picture, by each variant in
// its own way: no value from bilinear_skalieren, an empty copy from the display one.
TEST(Skalieren, UngueltigeGroessenGebenNichts) {
    const Pixmap q = *pixmap_anlegen(4, 4, 3);
    for (const QSize ziel : {QSize(0, 3), QSize(3, 0), QSize(-1, 5), QSize(5, -2)}) {
        EXPECT_FALSE(bilinear_skalieren(q.sicht(), ziel.width(), ziel.height()));
        EXPECT_TRUE(bilinear_skalieren_anzeige(q.sicht(), ziel.width(), ziel.height()).leer());
    }
    const PixmapSicht leer;
    EXPECT_FALSE(bilinear_skalieren(leer, 3, 3));
    EXPECT_TRUE(bilinear_skalieren_anzeige(leer, 3, 3).leer());
}

// The window takes the display copy over as it is: the image reads the copy's own memory, keeps it alive when
// the copy is gone, and carries its ratio.
TEST(Skalieren, AnzeigeGehtOhneKopierenAnDasFenster) {
    std::mt19937 zufall(11);
    const Pixmap q = zufallsbild(50, 40, 3, zufall);
    Rgb32Bild kopie = bilinear_skalieren_anzeige(q.sicht(), 20, 16);
    ASSERT_FALSE(kopie.leer());
    // Set by hand to a value other than 1, so that a ratio lost on the way to the image is
    // noticed.
    kopie.verhaeltnis = 1.5;
    const std::uint8_t* speicher = kopie.speicher.get();
    // The expected bytes are copied out first, 20 * 16 * 4 = 1280 of them, because kopie gives up
    // its memory below.
    const std::vector<std::uint8_t> erwartet(speicher, speicher + 20 * 16 * 4);
    const QImage bild = als_qimage(kopie);
    // Drops this share of the memory, so from here on only the image can be keeping it alive.
    kopie = Rgb32Bild{};
    // The same address proves that nothing was copied. constBits is used because bits could make
    // the image detach into a copy of its own.
    ASSERT_EQ(bild.constBits(), speicher);
    EXPECT_EQ(bild.format(), QImage::Format_RGB32);
    EXPECT_EQ(bild.size(), QSize(20, 16));
    EXPECT_EQ(bild.devicePixelRatio(), 1.5);
    EXPECT_EQ(std::memcmp(bild.constBits(), erwartet.data(), erwartet.size()), 0);
    EXPECT_TRUE(als_qimage(Rgb32Bild{}).isNull());
}

} // namespace
