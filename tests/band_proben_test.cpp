// The band decode where its faults lived: the photos that once decoded wrong in two bands, threads that will
// not start, and a file that fits the memory bound only when it is not held whole.

#include "band_hilfen.h"
#include "export/jpeg_baender.h"
#include "export/jpeg_schreiben.h"
#include "fall.h"
#include "jpeg_erzeugen.h"
#include "jpeg_hilfen.h"
#include "nahtstellen.h"
#include "workspace/band_datei.h"
#include "workspace/band_dekodieren.h"
#include "workspace/einlesen_kern.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A pixmap in a vector.
class Puffer final : public BandZiel {
  public:
    std::uint8_t* anlegen(int b, int h, int k) override {
        pixel.assign(static_cast<std::size_t>(b) * static_cast<std::size_t>(h) * static_cast<std::size_t>(k),
                     0);
        return pixel.data();
    }
    void zeilen_fertig(int) override {}
    void bandzeilen(int, int, int&) override {}
    std::vector<std::uint8_t> pixel;
};

QByteArray als_bytes(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// The five photos (a diagonal pattern with noise, quality 95, as cjpeg writes it) whose band streams once
// had one bits inserted where a piece ended after a stuffed 0xFF: exact in every band count, and really
// decoded in bands.
TEST(BandProben, FrueherFalscheFotosSindExakt) {
    for (const Fall& f : feste_faelle()) {
        SCOPED_TRACE(fall_text(f));
        const std::vector<std::uint8_t> jpeg = jpeg_erzeugen(f);
        ASSERT_FALSE(jpeg.empty());
        int b = 0, h = 0, k = 0;
        const std::vector<std::uint8_t> referenz = jpeg_hilfen::jpeg_referenz(als_bytes(jpeg), b, h, k);
        for (int n = 2; n <= 8; ++n) {
            SCOPED_TRACE(n);
            Puffer ziel;
            std::vector<int> grenzen;
            BandBericht bericht;
            ASSERT_TRUE(baender_dekodieren(jpeg.data(), jpeg.size(),
                                           BandEinteilung{n, BandEinteilung{}.stueck, &bericht}, ziel,
                                           grenzen));
            EXPECT_GT(bericht.stuecke, n - 1) << "the streams came in more than one piece each";
            ASSERT_EQ(ziel.pixel, referenz);
        }
    }
}

class OhneFaeden : public ::testing::Test {
  protected:
    void TearDown() override { nahtstellen = {}; }
};

// Where helper threads will not start (one of them, or none), their bands run on the calling thread, in
// order, and the picture is the same; so is the band encode's stream.
TEST_F(OhneFaeden, BaenderLaufenAufDemAufrufendenFaden) {
    Fall f = feste_faelle()[3];
    f.breite = 700;
    f.hoehe = 500;
    const std::vector<std::uint8_t> jpeg = jpeg_erzeugen(f);
    int b = 0, h = 0, k = 0;
    const std::vector<std::uint8_t> referenz = jpeg_hilfen::jpeg_referenz(als_bytes(jpeg), b, h, k);
    const PixmapSicht sicht{referenz.data(), b, h, k, static_cast<std::ptrdiff_t>(b) * k};
    const std::optional<QByteArray> einzeln = jpeg_einzeln_kodieren(sicht, 0);
    ASSERT_TRUE(einzeln);
    using Verweigerung = bool (*)(int);
    const Verweigerung verweigerungen[] = {[](int n) { return n == 1; }, [](int n) { return n == 3; },
                                           [](int) { return true; }};
    for (const Verweigerung v : verweigerungen) {
        nahtstellen.faden_verweigert = v;
        Puffer ziel;
        std::vector<int> grenzen;
        ASSERT_TRUE(baender_dekodieren(jpeg.data(), jpeg.size(), BandEinteilung{5}, ziel, grenzen));
        EXPECT_EQ(grenzen.size(), 6u);
        ASSERT_EQ(ziel.pixel, referenz);
        EXPECT_EQ(jpeg_baender_kodieren(sicht, 5), einzeln);
    }
}

// Only a regular file is read whole: a directory, an empty file and a missing one give no bytes, and the
// intake then refuses them as no JPEG.
TEST(BandSpeicher, NurGewoehnlicheDateienWerdenGelesen) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("ordner.jpg")));
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben(QStringLiteral("leer.jpg"), QByteArray()));
    constexpr auto ohne_grenze = std::numeric_limits<std::uint64_t>::max();
    for (const char* pfad : {"ordner.jpg", "leer.jpg", "gibt_es_nicht.jpg"}) {
        EXPECT_FALSE(band_datei_laden(pfad, 190, 130, ohne_grenze, BandEinteilung{2}).bytes) << pfad;
        EXPECT_EQ(foto_einlesen(pfad, 190, 130, ohne_grenze, EinleseWeise{2, false}).fehler,
                  EinleseFehler::KeinJpeg)
            << pfad;
    }
}

// A photo whose pixels fit the bound but whose file does not fit beside them is read from disk by one
// decoder, never held whole: the same photo, and no refusal.
TEST(BandSpeicher, DateiZaehltGegenDieGrenze) {
    Fall f = feste_faelle()[0];
    f.motiv.amplitude = 200;
    f.qualitaet = 100;
    const std::vector<std::uint8_t> jpeg = jpeg_erzeugen(f);
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", als_bytes(jpeg)));
    const AnzeigeMasse m = anzeige_masse(f.breite, f.hoehe, 190, 130);
    const std::uint64_t bild = *einlese_bedarf(f.breite, f.hoehe, 3, m.breite, m.hoehe);
    ASSERT_GT(jpeg.size(), bild / 2) << "a file large beside its pixels";
    const BandEinteilung zwei{2};
    // room for the pixels and a little, not for the file too
    const std::uint64_t knapp = bild + jpeg.size() / 2;
    EXPECT_TRUE(!band_datei_laden("foto.jpg", 190, 130, knapp, zwei).bytes);
    const BandDatei genug =
        band_datei_laden("foto.jpg", 190, 130, std::numeric_limits<std::uint64_t>::max(), zwei);
    ASSERT_EQ(genug.groesse, jpeg.size());
    EXPECT_EQ(std::memcmp(genug.bytes.get(), jpeg.data(), jpeg.size()), 0);
    EXPECT_GE(genug.neben, jpeg.size());

    const EinleseErgebnis allein = foto_einlesen("foto.jpg", 190, 130, knapp, EinleseWeise{1, false});
    const EinleseErgebnis baender = foto_einlesen("foto.jpg", 190, 130, knapp, EinleseWeise{2, false});
    ASSERT_FALSE(allein.fehler);
    ASSERT_FALSE(baender.fehler);
    ASSERT_EQ(baender.bild.foto.hoehe, allein.bild.foto.hoehe);
    for (int y = 0; y < allein.bild.foto.hoehe; ++y)
        ASSERT_EQ(std::memcmp(allein.bild.foto.zeile(y), baender.bild.foto.zeile(y),
                              static_cast<std::size_t>(f.breite) * 3),
                  0);
}

// The header is read in growing steps, as far as its segments reach, before the file is: a header behind
// large comment segments is found, one larger than allowed, cut short or of no JPEG is refused.
TEST(BandSpeicher, KopfVorDerDatei) {
    QByteArray j = band_hilfen::jpeg_bauen(band_hilfen::Layout{64, 64});
    for (int i = 0; i < 3; ++i)
        j.insert(2, QByteArray("\xFF\xFE\xEA\x62", 4) + QByteArray(60000, 'k'));
    std::size_t groesster = 0;
    const auto lesen = [&](const QByteArray& d) {
        return [&groesster, d](std::size_t n) {
            groesster = std::max(groesster, n);
            const auto m = std::min(n, static_cast<std::size_t>(d.size()));
            return std::vector<std::uint8_t>(d.begin(), d.begin() + static_cast<qsizetype>(m));
        };
    };
    const std::optional<JpegAufbau> a = kopf_lesen(lesen(j), std::size_t{1} << 20);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->breite, 64);
    const auto kopf = static_cast<std::size_t>(j.indexOf("\xFF\xDA")) + 14;
    EXPECT_LE(groesster, 4 * kopf) << "reads grow with the header, not with the file";
    EXPECT_FALSE(kopf_lesen(lesen(j), 100000)) << "a header beyond the limit";
    EXPECT_FALSE(kopf_lesen(lesen(j.left(150000)), std::size_t{1} << 20)) << "a file that ends in its header";
    groesster = 0;
    EXPECT_FALSE(kopf_lesen(lesen(QByteArray(300000, 'x')), std::size_t{1} << 20));
    EXPECT_EQ(groesster, 4096u) << "no JPEG: refused after the first read";
}

} // namespace
