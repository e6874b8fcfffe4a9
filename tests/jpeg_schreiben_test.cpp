// Encoding JPEG: the stream's form and its pixels as Qt's own reader sees them.

#include "export/jpeg_schreiben.h"
#include "jpeg_hilfen.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace jpeg_hilfen;

namespace {

// Smooth RGB content with different channels, inside a larger pixmap with noise around it.
struct Vorlage {
    // Owns the memory that sicht points into. A returned or copied Vorlage stays valid because
    // copies of a Pixmap share one block, so the address in sicht doesn't change.
    Pixmap gross;
    PixmapSicht sicht;
};

Vorlage vorlage(int b, int h, int k) {
    // The extra 9 columns and 5 rows make a row longer than the picture: at b = 77 and k = 3 a row
    // takes 86 * 3 = 258 bytes, of which the view uses 231. An encoder that assumed packed rows
    // would drift into the noise.
    Vorlage v{*pixmap_anlegen(b + 9, h + 5, k), {}};
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 zufall(3);
    for (int y = 0; y < h + 5; ++y)
        for (int i = 0; i < (b + 9) * k; ++i)
            v.gross.zeile(y)[i] = static_cast<std::uint8_t>(zufall());
    v.sicht = v.gross.sicht(6, 2, b, h);
    auto* p = const_cast<std::uint8_t*>(v.sicht.daten);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            for (int c = 0; c < k; ++c) {
                // The channels run in different directions, so a swap or a flip shows. All stay
                // within a byte: at 131 x 70 the first climbs from 20 to 218, the second falls
                // from 230 to 33, the third climbs from 40 to 188. With k = 1 only the first is
                // used.
                const int wert = c == 0   ? 20 + x * 200 / b
                                 : c == 1 ? 230 - y * 200 / h
                                          : 40 + (x + y) * 150 / (b + h);
                p[y * v.sicht.zeilenabstand + x * k + c] = static_cast<std::uint8_t>(wert);
            }
    return v;
}

std::vector<int> marker_liste(const QByteArray& jpeg) {
    std::vector<int> liste;
    for (const Segment& s : segmente(jpeg))
        liste.push_back(s.marker);
    return liste;
}

bool hat(const std::vector<int>& liste, int marker) {
    return std::find(liste.begin(), liste.end(), marker) != liste.end();
}

TEST(JpegSchreiben, BaselineMitDreiKomponentenUndOhneZusatzmarker) {
    // Grey input must also give three components, as checked below.
    for (int k : {1, 3}) {
        const Vorlage v = vorlage(77, 45, k);
        const std::optional<QByteArray> jpeg = jpeg_kodieren(v.sicht);
        ASSERT_TRUE(jpeg);
        const std::vector<Segment> teile = segmente(*jpeg);
        const std::vector<int> marker = marker_liste(*jpeg);
        ASSERT_FALSE(marker.empty());
        EXPECT_TRUE(hat(marker, 0xC0));
        // Other frame types, application segments for metadata and profiles, and the comment.
        // 0xE0, the JFIF header, is left out and so may appear.
        for (int fremd : {0xC1, 0xC2, 0xC3, 0xE1, 0xE2, 0xED, 0xEE, 0xFE})
            EXPECT_FALSE(hat(marker, fremd)) << fremd;
        for (const Segment& s : teile)
            if (s.marker == 0xC0) {
                // Counts from the first byte after the segment's length field. The cast keeps
                // bytes from 0x80 up from turning negative where char is signed.
                const auto byte = [&](qsizetype i) {
                    return static_cast<unsigned char>((*jpeg)[s.anfang + i]);
                };
                EXPECT_EQ(byte(0), 8);                  // bits per sample
                EXPECT_EQ(byte(1) * 256 + byte(2), 45); // height
                EXPECT_EQ(byte(3) * 256 + byte(4), 77); // width
                EXPECT_EQ(byte(5), 3);                  // components
            }
        const QByteArray ende = jpeg->right(2);
        EXPECT_EQ(ende, QByteArray("\xFF\xD9", 2));
    }
}

TEST(JpegSchreiben, QtsLeserSiehtDieQuellpixel) {
    const Vorlage v = vorlage(131, 70, 3);
    const std::optional<QByteArray> jpeg = jpeg_kodieren(v.sicht);
    ASSERT_TRUE(jpeg);
    const QImage bild = QImage::fromData(*jpeg, "JPEG").convertToFormat(QImage::Format_RGB888);
    // A failed decode gives a null image of another size, so this stops the test before its rows
    // are read.
    ASSERT_EQ(bild.size(), QSize(131, 70));
    int groesste = 0;
    long summe = 0;
    for (int y = 0; y < 70; ++y)
        for (int i = 0; i < 131 * 3; ++i) {
            const int d = std::abs(bild.constScanLine(y)[i] - v.sicht.zeile(y)[i]);
            groesste = std::max(groesste, d);
            summe += d;
        }
    // quality 95 on smooth content: small, and far below what a swapped channel or shifted row would give
    EXPECT_LE(groesste, 8);
    // The maximum catches a single bad spot, the mean a slight error spread over the whole
    // picture.
    EXPECT_LT(static_cast<double>(summe) / (131 * 70 * 3), 1.0);
}

TEST(JpegSchreiben, GrauWirdZuDreiGleichenKanaelen) {
    const Vorlage v = vorlage(50, 40, 1);
    const std::optional<QByteArray> jpeg = jpeg_kodieren(v.sicht);
    ASSERT_TRUE(jpeg);
    const QImage bild = QImage::fromData(*jpeg, "JPEG").convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(bild.size(), QSize(50, 40));
    int groesste = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const std::uint8_t* p = bild.constScanLine(y) + 3 * x;
            // Equal channels mean the colour components decode as exactly neutral, with no tint
            // from rounding.
            ASSERT_EQ(p[0], p[1]) << x << "," << y;
            ASSERT_EQ(p[1], p[2]) << x << "," << y;
            groesste = std::max(groesste, std::abs(p[0] - v.sicht.zeile(y)[x]));
        }
    EXPECT_LE(groesste, 6);
}

TEST(JpegSchreiben, UngueltigeBilderGebenNichts) {
    const Pixmap bild = *pixmap_anlegen(8, 8, 3);
    PixmapSicht ohne_daten = bild.sicht();
    ohne_daten.daten = nullptr;
    PixmapSicht zwei_kanaele = bild.sicht();
    zwei_kanaele.kanaele = 2;
    // Each view breaks one condition and is otherwise valid: no width, no height, no data, or a
    // channel count other than 1 and 3.
    for (const PixmapSicht& s : {bild.sicht(0, 0, 0, 8), bild.sicht(0, 0, 8, 0), ohne_daten, zwei_kanaele})
        EXPECT_FALSE(jpeg_kodieren(s));
}

} // namespace
