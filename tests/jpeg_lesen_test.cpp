// Reading JPEG files: channel counts, damaged and foreign files, and the size bound taken from the header.

#include "jpeg_hilfen.h"
#include "workspace/jpeg_lesen.h"

#include <QDir>
#include <QImage>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace jpeg_hilfen;

namespace {

// Smooth content with different channels, so a swapped channel or a shifted row shows.
std::vector<std::uint8_t> verlauf(int b, int h, int k) {
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(b * h * k));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            for (int c = 0; c < k; ++c) {
                // Channel 0 rises with x, channel 1 with y, and any further channel falls along
                // the diagonal. In a 64x48 image channel 0 runs from 0 to 63 * 255 / 64 = 251, and
                // channel 2 from 255 down to 255 - 110 * 127 / 112 = 131. The fourth channel of
                // the CMYK case repeats channel 2.
                const int wert = c == 0 ? x * 255 / b : c == 1 ? y * 255 / h : 255 - (x + y) * 127 / (b + h);
                pixel[static_cast<std::size_t>((y * b + x) * k + c)] = static_cast<std::uint8_t>(wert);
            }
    return pixel;
}

// Largest difference of any single channel value, 0 for an empty picture. quelle is packed without
// gaps and must hold at least breite * hoehe * kanaele bytes of the picture's size, as the index
// is taken from bild alone.
int groesste_abweichung(const Pixmap& bild, const std::vector<std::uint8_t>& quelle) {
    int groesste = 0;
    for (int y = 0; y < bild.hoehe; ++y)
        for (int i = 0; i < bild.breite * bild.kanaele; ++i) {
            const int d = std::abs(bild.zeile(y)[i] -
                                   quelle[static_cast<std::size_t>(y * bild.breite * bild.kanaele + i)]);
            groesste = std::max(groesste, d);
        }
    return groesste;
}

// Compares row by row through zeile(), so only the pixel bytes count, and two pictures with
// different row spacing can still be equal.
bool gleiche_pixel(const Pixmap& a, const Pixmap& b) {
    if (a.breite != b.breite || a.hoehe != b.hoehe || a.kanaele != b.kanaele) return false;
    for (int y = 0; y < a.hoehe; ++y)
        if (std::memcmp(a.zeile(y), b.zeile(y), static_cast<std::size_t>(a.breite * a.kanaele)) != 0)
            return false;
    return true;
}

// A JPEG whose frame header claims breite x hoehe.
QByteArray mit_masse(QByteArray jpeg, int breite, int hoehe) {
    // Works on its own copy of the bytes and overwrites in place, so the length and the segment
    // offsets stay valid. Only a baseline frame header (0xC0) is changed; a progressive file would
    // come back as it was.
    for (const Segment& s : segmente(jpeg))
        if (s.marker == 0xC0) {
            // The frame header holds the height before the width, each with its high byte first,
            // after one byte of sample precision: 65500 is written as 0xFF 0xDC.
            jpeg[s.anfang + 1] = static_cast<char>(hoehe >> 8);
            jpeg[s.anfang + 2] = static_cast<char>(hoehe & 0xFF);
            jpeg[s.anfang + 3] = static_cast<char>(breite >> 8);
            jpeg[s.anfang + 4] = static_cast<char>(breite & 0xFF);
        }
    return jpeg;
}

struct Fall {
    const char* name;
    int b, h, k;
};

// The case's name stands in the test's name, instead of a dump of its bytes.
void PrintTo(const Fall& f, std::ostream* aus) {
    *aus << f.name;
}

class JpegLesenFarben : public ::testing::TestWithParam<Fall> {};

TEST_P(JpegLesenFarben, GibtDieKanaeleUndPixelDerDatei) {
    const Fall f = GetParam();
    const std::vector<std::uint8_t> pixel = verlauf(f.b, f.h, f.k);
    ASSERT_TRUE(datei_schreiben("bild.jpg",
                                jpeg_bauen(pixel, f.b, f.h, f.k, f.k == 1 ? JCS_GRAYSCALE : JCS_RGB, 100)));
    Pixmap foto;
    ASSERT_EQ(jpeg_lesen("bild.jpg", foto), LeseErgebnis::Gelesen);
    EXPECT_EQ(foto.breite, f.b);
    EXPECT_EQ(foto.hoehe, f.h);
    EXPECT_EQ(foto.kanaele, f.k);
    // Rows are expected without padding: 101 RGB pixels take 303 bytes, not 304.
    EXPECT_EQ(foto.zeilenabstand, f.b * f.k);
    // JPEG coding is lossy, so the pixels are held to a small tolerance instead of equality.
    EXPECT_LE(groesste_abweichung(foto, pixel), 4);
}

// The odd sizes are no multiples of 8, so their last blocks reach past the picture's edge and the
// reader has to cut them off.
INSTANTIATE_TEST_SUITE_P(Faelle, JpegLesenFarben,
                         ::testing::Values(Fall{"grau", 64, 48, 1}, Fall{"rgb", 64, 48, 3},
                                           Fall{"grau_krumm", 37, 53, 1}, Fall{"rgb_krumm", 101, 33, 3},
                                           Fall{"rgb_pixel", 1, 1, 3}, Fall{"rgb_schmal", 1, 70, 3}));

TEST(JpegLesen, ProgressivGibtDieselbenPixelWieBaseline) {
    const std::vector<std::uint8_t> pixel = verlauf(120, 90, 3);
    ASSERT_TRUE(datei_schreiben("baseline.jpg", jpeg_bauen(pixel, 120, 90, 3, JCS_RGB, 85)));
    ASSERT_TRUE(datei_schreiben("progressiv.jpg", jpeg_bauen(pixel, 120, 90, 3, JCS_RGB, 85, true)));
    Pixmap a, b;
    ASSERT_EQ(jpeg_lesen("baseline.jpg", a), LeseErgebnis::Gelesen);
    ASSERT_EQ(jpeg_lesen("progressiv.jpg", b), LeseErgebnis::Gelesen);
    // Both files carry the same quantised coefficients, only in a different scan order, so the two
    // pictures must match exactly, without a tolerance.
    EXPECT_TRUE(gleiche_pixel(a, b));
}

TEST(JpegLesen, GrossesBildGleichtLibjpegsEigenemDekodieren) {
    // large enough (17 MB) that its pages are mapped on a second thread while libjpeg fills them
    const int b = 2400, h = 2400;
    std::vector<std::uint8_t> pixel = verlauf(b, h, 3);
    std::uint32_t z = 7;
    for (std::uint8_t& p : pixel) {
        z = z * 1664525u + 1013904223u;
        // z >> 29 leaves the top three bits, 0 to 7, so the XOR touches only the low three bits of
        // a value and the gradient remains. The fixed start value gives the same picture on every
        // run.
        p = static_cast<std::uint8_t>(p ^ (z >> 29));
    }
    const QByteArray jpeg = jpeg_bauen(pixel, b, h, 3, JCS_RGB, 90);
    ASSERT_TRUE(datei_schreiben("gross.jpg", jpeg));
    int rb = 0, rh = 0, rk = 0;
    const std::vector<std::uint8_t> referenz = jpeg_referenz(jpeg, rb, rh, rk);
    Pixmap foto;
    ASSERT_EQ(jpeg_lesen("gross.jpg", foto), LeseErgebnis::Gelesen);
    // The sizes must stop the test on a mismatch, since the row comparison below reads b * 3 bytes
    // per row from both buffers.
    ASSERT_EQ(foto.breite, rb);
    ASSERT_EQ(foto.hoehe, rh);
    ASSERT_EQ(foto.kanaele, rk);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(foto.zeile(y), referenz.data() + static_cast<std::size_t>(y) * b * 3, b * 3), 0)
            << y;
}

TEST(JpegLesen, AbgeschnitteneDateiGibtTrotzdemEinBild) {
    const std::vector<std::uint8_t> pixel = verlauf(160, 160, 3);
    const QByteArray ganz = jpeg_bauen(pixel, 160, 160, 3, JCS_RGB, 90);
    ASSERT_TRUE(datei_schreiben("ganz.jpg", ganz));
    ASSERT_TRUE(datei_schreiben("halb.jpg", ganz.left(ganz.size() * 6 / 10)));
    Pixmap voll, rest;
    ASSERT_EQ(jpeg_lesen("ganz.jpg", voll), LeseErgebnis::Gelesen);
    ASSERT_EQ(jpeg_lesen("halb.jpg", rest), LeseErgebnis::Gelesen);
    ASSERT_EQ(rest.breite, 160);
    ASSERT_EQ(rest.hoehe, 160);
    // the first block rows came from intact data
    for (int y = 0; y < 32; ++y)
        ASSERT_EQ(std::memcmp(voll.zeile(y), rest.zeile(y), 160 * 3), 0) << y;
    // Proves that the cut really removed picture data; without it the test would also pass if the
    // missing part changed nothing.
    EXPECT_FALSE(gleiche_pixel(voll, rest));
}

TEST(JpegLesen, FremdeUndKaputteDateienSindKeinJpeg) {
    QImage png(20, 10, QImage::Format_RGB32);
    png.fill(Qt::red);
    // The explicit format wins over the file name's ending, so this is a valid PNG behind a .jpg
    // name.
    ASSERT_TRUE(png.save("png.jpg", "PNG"));
    const std::vector<std::uint8_t> pixel = verlauf(16, 16, 3);
    const QByteArray echt = jpeg_bauen(pixel, 16, 16, 3, JCS_RGB, 90);
    ASSERT_TRUE(datei_schreiben("leer.jpg", QByteArray()));
    // Two bytes are just the start-of-image marker.
    ASSERT_TRUE(datei_schreiben("nur_kopf.jpg", echt.left(2)));
    ASSERT_TRUE(datei_schreiben("text.jpg", "kein Bild, nur Text"));
    ASSERT_TRUE(datei_schreiben("breite_null.jpg", mit_masse(echt, 0, 16)));
    // four components (CMYK) are not one of the two kinds of pixmap
    const std::vector<std::uint8_t> cmyk = verlauf(16, 16, 4);
    ASSERT_TRUE(datei_schreiben("cmyk.jpg", jpeg_bauen(cmyk, 16, 16, 4, JCS_CMYK, 90)));
    // mkdir fails if the directory already exists, so the test needs a working directory without
    // one of this name.
    ASSERT_TRUE(QDir().mkdir("ordner.jpg"));
    ASSERT_TRUE(datei_schreiben("nachspann.jpg", mit_kaputtem_nachspann(echt)));

    for (const char* name : {"png.jpg", "leer.jpg", "nur_kopf.jpg", "text.jpg", "breite_null.jpg", "cmyk.jpg",
                             "ordner.jpg", "fehlt.jpg", "nachspann.jpg"}) {
        // A failed read must leave the caller's pixmap alone: foto starts as a copy of a 1x1
        // picture and must still have the same storage and width afterwards. fehlt.jpg is never
        // written and stands for a missing file.
        const Pixmap vorher = *pixmap_anlegen(1, 1, 1);
        Pixmap foto = vorher;
        EXPECT_EQ(jpeg_lesen(name, foto), LeseErgebnis::KeinJpeg) << name;
        EXPECT_EQ(foto.speicher, vorher.speicher) << name;
        EXPECT_EQ(foto.breite, 1) << name;
    }
}

TEST(JpegLesen, GrenzeAusDemKopfVorDemAnlegen) {
    const std::vector<std::uint8_t> pixel = verlauf(48, 32, 3);
    const QByteArray klein = jpeg_bauen(pixel, 48, 32, 3, JCS_RGB, 90);
    ASSERT_TRUE(datei_schreiben("klein.jpg", klein));
    // libjpeg's largest side; the data behind the header is far too short for it
    ASSERT_TRUE(datei_schreiben("riesig.jpg", mit_masse(klein, 65500, 65500)));
    constexpr std::uint64_t gigabyte = std::uint64_t{1} << 30;
    // The bound is inclusive: 48 * 32 * 3 = 4608 bytes are read at a bound of 4608 and refused at
    // 4607. The huge header claims 65500 * 65500 * 3 = 12870750000 bytes, more than 32 bits can
    // hold, so a size computed in 32 bits would wrap. A bound of 0 refuses as well and does not
    // mean unbounded.
    const struct {
        const char* datei;
        std::uint64_t grenze;
        LeseErgebnis erwartet;
    } faelle[] = {
        {"klein.jpg", 48 * 32 * 3, LeseErgebnis::Gelesen},
        {"klein.jpg", 48 * 32 * 3 - 1, LeseErgebnis::ZuGross},
        {"riesig.jpg", gigabyte, LeseErgebnis::ZuGross},
        {"riesig.jpg", 0, LeseErgebnis::ZuGross},
    };
    for (const auto& f : faelle) {
        Pixmap foto;
        EXPECT_EQ(jpeg_lesen(f.datei, foto, f.grenze), f.erwartet) << f.datei << " " << f.grenze;
        EXPECT_EQ(foto.leer(), f.erwartet != LeseErgebnis::Gelesen);
    }
}

} // namespace
