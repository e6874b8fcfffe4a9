// The band decode against one decoder: every sampling, odd size and restart layout gives the same photo and
// display copy with 2, 3, 4 and 7 bands; what is not for bands gives today's result through one decoder.

#include "band_hilfen.h"
#include "jpeg/lauf.h"
#include "jpeg_hilfen.h"
#include "workspace/band_dekodieren.h"
#include "workspace/einlesen_kern.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>

namespace {

using band_hilfen::Layout;

struct BandFall {
    const char* name;
    Layout l;
    // bytes put before the end marker by hand
    const char* vor_ende = "";
};

void PrintTo(const BandFall& f, std::ostream* aus) {
    *aus << f.name;
}

QByteArray datei(const BandFall& f) {
    QByteArray j = band_hilfen::jpeg_bauen(f.l);
    if (*f.vor_ende) j = j.left(j.size() - 2) + QByteArray(f.vor_ende) + QByteArray("\xFF\xD9", 2);
    return j;
}

// A pixmap in a vector; records which rows each band announced, in order.
class TestZiel final : public BandZiel {
  public:
    std::uint8_t* anlegen(int breite, int hoehe, int kanaele) override {
        b = breite;
        h = hoehe;
        k = kanaele;
        pixel.assign(static_cast<std::size_t>(b) * static_cast<std::size_t>(h) * static_cast<std::size_t>(k),
                     0);
        return pixel.data();
    }
    void zeilen_fertig(int) override { ADD_FAILURE() << "the band decode announces rows by band"; }
    void bandzeilen(int anfang, int bis, int& gemacht) override {
        if (gemacht < 0) gemacht = anfang;
        const std::lock_guard<std::mutex> sperre(sperre_);
        if (bis <= gemacht) rueckwaerts = true;
        gemacht = bis;
        hoechste = std::max(hoechste, bis);
    }

    int b = 0, h = 0, k = 0;
    std::vector<std::uint8_t> pixel;
    bool rueckwaerts = false;
    // the lowest row any band announced as final
    int hoechste = 0;

  private:
    std::mutex sperre_;
};

// Photo and display copy of two intakes are the same, byte for byte.
void gleich(const EinleseErgebnis& a, const EinleseErgebnis& b) {
    ASSERT_EQ(a.fehler, b.fehler);
    const Pixmap& fa = a.bild.foto;
    const Pixmap& fb = b.bild.foto;
    ASSERT_EQ(fa.leer(), fb.leer());
    if (fa.leer()) return;
    ASSERT_EQ(fa.breite, fb.breite);
    ASSERT_EQ(fa.hoehe, fb.hoehe);
    ASSERT_EQ(fa.kanaele, fb.kanaele);
    for (int y = 0; y < fa.hoehe; ++y)
        ASSERT_EQ(std::memcmp(fa.zeile(y), fb.zeile(y), static_cast<std::size_t>(fa.breite * fa.kanaele)), 0)
            << "photo row " << y;
    const Rgb32Bild& ka = a.bild.anzeige;
    const Rgb32Bild& kb = b.bild.anzeige;
    ASSERT_EQ(ka.breite, kb.breite);
    ASSERT_EQ(ka.hoehe, kb.hoehe);
    for (int y = 0; y < ka.hoehe; ++y)
        ASSERT_EQ(std::memcmp(ka.zeile(y), kb.zeile(y), static_cast<std::size_t>(ka.breite) * 4), 0)
            << "display row " << y;
}

constexpr auto ohne_grenze = std::numeric_limits<std::uint64_t>::max();

class Baender : public ::testing::TestWithParam<BandFall> {};

// The bands really decode (no fallback) and give libjpeg's plain decode, each band announcing its rows in
// order; the intake with bands gives one decoder's photo and display copy.
TEST_P(Baender, GleichEinemDekoder) {
    const QByteArray j = datei(GetParam());
    int b = 0, h = 0, k = 0;
    const std::vector<std::uint8_t> referenz = jpeg_hilfen::jpeg_referenz(j, b, h, k);
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", j));
    const EinleseErgebnis allein = foto_einlesen("foto.jpg", 190, 130, ohne_grenze, EinleseWeise{1, false});
    ASSERT_FALSE(allein.fehler);
    for (const int n : {2, 3, 4, 7}) {
        SCOPED_TRACE(n);
        // the program's pieces, and pieces so small that every kind of byte meets a piece boundary
        for (const std::size_t stueck : {BandEinteilung{}.stueck, std::size_t{1}, std::size_t{2},
                                         std::size_t{5}, std::size_t{13}, std::size_t{64}}) {
            SCOPED_TRACE(stueck);
            TestZiel ziel;
            std::vector<int> grenzen;
            BandBericht bericht;
            ASSERT_TRUE(baender_dekodieren(reinterpret_cast<const std::uint8_t*>(j.constData()),
                                           static_cast<std::size_t>(j.size()),
                                           BandEinteilung{n, stueck, &bericht}, ziel, grenzen));
            EXPECT_GE(grenzen.size(), 3u) << "at least two bands";
            EXPECT_FALSE(ziel.rueckwaerts);
            EXPECT_TRUE(bericht.stuecke_gut && bericht.kontext_gut);
            EXPECT_EQ(bericht.grund, BandAblehnung::Keine);
            EXPECT_GT(bericht.kontextzeilen, 0);
            ASSERT_EQ(ziel.pixel, referenz);
        }
        gleich(foto_einlesen("foto.jpg", 190, 130, ohne_grenze, EinleseWeise{n, false}), allein);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faelle, Baender,
    ::testing::Values(
        BandFall{"grau", Layout{203, 157, 1, 1, 1, 0, false, 95}},
        BandFall{"voll_444", Layout{150, 131, 3, 1, 1, 0, false, 98}},
        BandFall{"quer_422", Layout{231, 133, 3, 2, 1, 0, false, 92}},
        BandFall{"hoch_440", Layout{171, 250, 3, 1, 2, 0, false, 90}},
        BandFall{"halb_420", Layout{333, 251, 3, 2, 2, 0, false, 90}},
        BandFall{"halb_420_glatt", Layout{320, 256, 3, 2, 2, 0, false, 96}},
        BandFall{"restart_zeile", Layout{333, 251, 3, 2, 2, 1, true, 92}},
        BandFall{"restart_4_teilt", Layout{256, 133, 3, 2, 1, 4, false, 95}},
        BandFall{"restart_4_teilt_nicht", Layout{333, 251, 3, 2, 2, 4, false, 95}},
        BandFall{"restart_grau_7", Layout{203, 157, 1, 1, 1, 7, false, 90}},
        // no band's stream starts at a marker: each starts inside an interval and meets its first marker early
        BandFall{"restart_37_nie_am_zeilenanfang", Layout{333, 251, 3, 2, 2, 37, false, 92}},
        // intervals of many rows; the lower bands' first interval runs to the photo's end, with no marker
        BandFall{"restart_grau_ueber_zeilen", Layout{203, 157, 1, 1, 1, 300, false, 90}},
        BandFall{"restart_37_optimiert", Layout{333, 251, 3, 2, 2, 37, false, 92, false, false, true}},
        // in two bands the last band's stream ends in a byte of padding alone, which its decoder leaves unread
        BandFall{"grau_einsbyte_vor_ende", Layout{120, 112, 1, 1, 1, 0, false, 90}},
        // the same in three bands, where the file's own last byte is all ones too
        BandFall{"grau_einsbyte_auch_in_der_datei", Layout{136, 112, 1, 1, 1, 0, false, 95}},
        BandFall{"streuner_vor_ende", Layout{333, 251, 3, 2, 2, 0, false, 90}, "\xFF\xD0"},
        BandFall{"restart_streuner", Layout{333, 251, 3, 2, 2, 1, true, 90}, "\xFF\xD7"}),
    [](const auto& fall) { return std::string(fall.param.name); });
// clang-format on

// Files the bands leave to one decoder: the intake's result is today's, whatever it is.
TEST(BaenderRueckfall, GibtDasErgebnisEinesDekoders) {
    const QByteArray gut = band_hilfen::jpeg_bauen(Layout{333, 251, 3, 2, 2, 0, false, 90});
    Layout p{333, 251, 3, 2, 2, 0, false, 90};
    p.progressiv = true;
    const qsizetype scan = gut.indexOf("\xFF\xDA");
    QByteArray marker_spaet = gut;
    marker_spaet[gut.size() * 9 / 10] = '\xFF';
    marker_spaet[gut.size() * 9 / 10 + 1] = '\xD4';
    QByteArray kaputt = gut;
    for (qsizetype i = scan + 200; i < gut.size() - 10; i += 97)
        kaputt[i] = static_cast<char>(~kaputt[i]);
    const struct {
        const char* name;
        QByteArray j;
        // why the bands leave it
        BandAblehnung grund = BandAblehnung::Keine;
    } faelle[] = {
        {"progressiv", band_hilfen::jpeg_bauen(p), BandAblehnung::NichtGelesen},
        {"abgeschnitten", gut.left(gut.size() * 6 / 10), BandAblehnung::ScanEnde},
        // cut below the last band's start: its decoder finds the data short (cut higher, the walk to a lower
        // band's start and the decoder of the band above race to meet the cut first)
        {"abgeschnitten_mit_ende", gut.left(gut.size() * 95 / 100) + QByteArray("\xFF\xD9", 2),
         BandAblehnung::Dekodierung},
        {"marker_spaet", marker_spaet, BandAblehnung::Dekodierung},
        {"kaputte_daten", kaputt, BandAblehnung::ScanEnde},
        {"kaputter_nachspann", jpeg_hilfen::mit_kaputtem_nachspann(gut), BandAblehnung::ScanEnde},
        // the last band's decoder must meet the end marker with nothing left over
        {"daten_vor_ende", gut.left(gut.size() - 2) + QByteArray(64, '\x5A') + QByteArray("\xFF\xD9", 2),
         BandAblehnung::Dekodierung},
        {"nur_kopf", gut.left(scan + 20), BandAblehnung::ScanEnde},
        {"kein_jpeg", QByteArray(5000, 'x'), BandAblehnung::NichtGelesen},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        TestZiel ziel;
        std::vector<int> grenzen;
        BandBericht bericht;
        EXPECT_FALSE(baender_dekodieren(reinterpret_cast<const std::uint8_t*>(f.j.constData()),
                                        static_cast<std::size_t>(f.j.size()),
                                        BandEinteilung{3, BandEinteilung{}.stueck, &bericht}, ziel, grenzen));
        EXPECT_EQ(bericht.grund, f.grund) << ablehnung_text(bericht.grund);
        ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", f.j));
        const EinleseErgebnis allein =
            foto_einlesen("foto.jpg", 190, 130, ohne_grenze, EinleseWeise{1, true});
        for (const int n : {2, 7})
            gleich(foto_einlesen("foto.jpg", 190, 130, ohne_grenze, EinleseWeise{n, false}), allein);
    }
}

// A restart marker out of place below the last band's start fails that band within an MCU row: its rows
// after the fault are never announced, and the intake gives one decoder's photo.
TEST(BaenderRueckfall, FalscherRestartHaeltInnerhalbEinerZeile) {
    const Layout l{333, 251, 3, 2, 2, 1, true, 92};
    QByteArray j = band_hilfen::jpeg_bauen(l);
    // the marker before MCU row 13 (of 16; the last of three bands starts at row 11) gets the wrong number
    constexpr int zeile = 13;
    qsizetype p = j.indexOf("\xFF\xDA");
    for (int gefunden = 0; gefunden < zeile; ++p)
        if (static_cast<unsigned char>(j[p]) == 0xFF && (static_cast<unsigned char>(j[p + 1]) & 0xF8) == 0xD0)
            ++gefunden;
    j[p] = static_cast<char>(0xD0 | ((j[p] + 3) & 7));
    TestZiel ziel;
    std::vector<int> grenzen;
    BandBericht bericht;
    EXPECT_FALSE(baender_dekodieren(reinterpret_cast<const std::uint8_t*>(j.constData()),
                                    static_cast<std::size_t>(j.size()),
                                    BandEinteilung{3, BandEinteilung{}.stueck, &bericht}, ziel, grenzen));
    EXPECT_EQ(bericht.grund, BandAblehnung::Dekodierung);
    EXPECT_LT(ziel.hoechste, (zeile + 1) * 16);
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", j));
    gleich(foto_einlesen("foto.jpg", 190, 130, ohne_grenze, EinleseWeise{3, false}),
           foto_einlesen("foto.jpg", 190, 130, ohne_grenze, EinleseWeise{1, false}));
}

// A grey photo of flat rows, 8 x 8 blocks, each row the same value but row zeile brighter: at quality 100 its
// DC values are 200 (category 8) and 296 (category 9) there, the differences 200 and +-96. An optimised DC
// table then lacks category 9, which a band whose stream starts at that row would need for its first DC.
QByteArray helle_zeile(const Layout& l, int zeile) {
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(l.b) * static_cast<std::size_t>(l.h), 153);
    if (zeile >= 0)
        std::fill(pixel.begin() + static_cast<std::ptrdiff_t>(zeile) * 8 * l.b,
                  pixel.begin() + static_cast<std::ptrdiff_t>(zeile + 1) * 8 * l.b, std::uint8_t{165});
    return band_hilfen::jpeg_aus_pixeln(l, pixel);
}

// A band whose planned stream start has a first DC value the optimised table cannot code starts at a row
// next to it, and the bands still give one decoder's pixels; with restart markers too, where the start lies
// inside an interval.
TEST(BandAnfang, FehlendeDcKategorieNimmtEineNachbarzeile) {
    for (const int restart : {0, 23}) {
        SCOPED_TRACE(restart);
        Layout l{64, 160, 1, 1, 1, restart, false, 100};
        l.optimiert = true;
        const auto baender = [](const QByteArray& j, std::vector<int>& grenzen,
                                std::vector<std::uint8_t>& px) {
            TestZiel ziel;
            BandBericht bericht;
            const bool gut = baender_dekodieren(
                reinterpret_cast<const std::uint8_t*>(j.constData()), static_cast<std::size_t>(j.size()),
                BandEinteilung{2, BandEinteilung{}.stueck, &bericht}, ziel, grenzen);
            px = ziel.pixel;
            EXPECT_EQ(bericht.grund, BandAblehnung::Keine) << ablehnung_text(bericht.grund);
            return gut;
        };
        // where the plan starts the second band's stream: one row above its first
        std::vector<int> geplant;
        std::vector<std::uint8_t> pixel;
        ASSERT_TRUE(baender(helle_zeile(l, -1), geplant, pixel));
        const int zeile = geplant[1] / 8 - 1;

        const QByteArray j = helle_zeile(l, zeile);
        const auto* d = reinterpret_cast<const std::uint8_t*>(j.constData());
        const auto n = static_cast<std::size_t>(j.size());
        const std::optional<JpegAufbau> a = aufbau_lesen(d, n);
        ASSERT_TRUE(a);
        EntropieLauf lauf(*a, d, n);
        const std::int64_t mcu = static_cast<std::int64_t>(zeile) * a->mcus_pro_zeile;
        ASSERT_TRUE(lauf.mcus(mcu));
        ASSERT_FALSE(anfang_kodierbar(*a, d, n, lauf.zustand(), mcu))
            << "the fixture's planned row is uncodable";

        int b = 0, h = 0, k = 0;
        const std::vector<std::uint8_t> referenz = jpeg_hilfen::jpeg_referenz(j, b, h, k);
        std::vector<int> grenzen;
        ASSERT_TRUE(baender(j, grenzen, pixel));
        EXPECT_NE(grenzen[1], geplant[1]);
        EXPECT_LE(std::abs(grenzen[1] - geplant[1]), 3 * 8);
        ASSERT_EQ(pixel, referenz);
    }
}

// A grey photo whose rows grow brighter by 12 levels a row, then stay: at quality 100 the DC values grow by
// 96 (category 7) a row and reach categories 8 to 10, which the optimised DC table lacks. No row near a
// band's planned start can be coded with it: the bands' headers add the categories to their own table, and
// the bands still give one decoder's pixels.
TEST(BandAnfang, OhneKodierbareZeileEigeneTabelle) {
    const Layout l{64, 160, 1, 1, 1, 0, false, 100, false, false, true};
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(l.b) * static_cast<std::size_t>(l.h));
    for (int y = 0; y < l.h; ++y)
        std::fill_n(pixel.begin() + static_cast<std::ptrdiff_t>(y) * l.b, l.b,
                    static_cast<std::uint8_t>(128 + 12 * std::min(y / 8, 10)));
    const QByteArray j = band_hilfen::jpeg_aus_pixeln(l, pixel);
    const auto* d = reinterpret_cast<const std::uint8_t*>(j.constData());
    const auto n = static_cast<std::size_t>(j.size());
    const std::optional<JpegAufbau> a = aufbau_lesen(d, n);
    ASSERT_TRUE(a);
    EntropieLauf lauf(*a, d, n);
    for (int zeile = 0; zeile < a->mcu_zeilen; ++zeile) {
        // rows 0 and 1 (values 0 and 96) aside, no row's first value has a code
        EXPECT_EQ(anfang_kodierbar(*a, d, n, lauf.zustand(), lauf.mcu()), zeile < 2) << zeile;
        ASSERT_TRUE(lauf.mcus(a->mcus_pro_zeile) || zeile + 1 == a->mcu_zeilen);
    }
    int b = 0, h = 0, k = 0;
    const std::vector<std::uint8_t> referenz = jpeg_hilfen::jpeg_referenz(j, b, h, k);
    for (const int baender : {2, 3, 5}) {
        SCOPED_TRACE(baender);
        TestZiel ziel;
        std::vector<int> grenzen;
        BandBericht bericht;
        EXPECT_TRUE(baender_dekodieren(d, n, BandEinteilung{baender, 13, &bericht}, ziel, grenzen));
        EXPECT_EQ(bericht.grund, BandAblehnung::Keine) << ablehnung_text(bericht.grund);
        EXPECT_EQ(grenzen.size(), static_cast<std::size_t>(baender) + 1);
        ASSERT_EQ(ziel.pixel, referenz);
    }
}

// A bound that the photo exceeds is refused as by one decoder, and a file that cannot be read too.
TEST(BaenderRueckfall, GrenzeUndFehlendeDatei) {
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", band_hilfen::jpeg_bauen(Layout{333, 251})));
    EXPECT_EQ(foto_einlesen("foto.jpg", 190, 130, 100000, EinleseWeise{3, false}).fehler,
              EinleseFehler::ZuGross);
    EXPECT_EQ(foto_einlesen("fehlt.jpg", 190, 130, ohne_grenze, EinleseWeise{3, false}).fehler,
              EinleseFehler::KeinJpeg);
}

} // namespace

namespace {

// The JPEG j with anzahl more Huffman table definitions before its scan, in segments as full as a segment
// holds: each the smallest legal table (one code of one bit), for the slots the scan does not use.
QByteArray mit_tabellen(const QByteArray& j, int anzahl) {
    const qsizetype sos = j.indexOf("\xFF\xDA");
    QByteArray mehr;
    constexpr int je_tabelle = 18;
    constexpr int je_segment = (0xFFFF - 2) / je_tabelle;
    for (int gemacht = 0; gemacht < anzahl;) {
        const int n = std::min(je_segment, anzahl - gemacht);
        const int laenge = 2 + n * je_tabelle;
        mehr += QByteArray("\xFF\xC4", 2);
        mehr += static_cast<char>(laenge >> 8);
        mehr += static_cast<char>(laenge & 0xFF);
        for (int i = 0; i < n; ++i, ++gemacht) {
            // DC and AC slots 2 and 3 in turn: the scan uses slots 0 and 1
            mehr += static_cast<char>((gemacht & 1) << 4 | (2 + (gemacht >> 1 & 1)));
            mehr += '\x01';
            mehr += QByteArray(15, '\0');
            mehr += '\0';
        }
    }
    return j.left(sos) + mehr + j.mid(sos);
}

} // namespace

// A header may define any number of tables: only those the scan uses get their lookups, the header is read
// once, and such a photo still decodes in bands to one decoder's pixels.
TEST(BaenderKopf, VieleTabellenBauenNurDieBenutzten) {
    const QByteArray j =
        mit_tabellen(band_hilfen::jpeg_bauen(Layout{96, 256, 3, 2, 2, 0, false, 90}), 100000);
    const auto a = aufbau_lesen(reinterpret_cast<const std::uint8_t*>(j.constData()),
                                static_cast<std::size_t>(j.size()));
    ASSERT_TRUE(a);
    for (std::size_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(a->dc_tabellen[slot].definiert && a->ac_tabellen[slot].definiert);
        // the scan's components use slots 0 and 1 (luma and chroma)
        EXPECT_EQ(a->dc_tabellen[slot].einzeln.empty(), slot >= 2);
        EXPECT_EQ(a->ac_tabellen[slot].mehrere.empty(), slot >= 2);
    }
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben("foto.jpg", j));
    BandBericht bericht;
    const EinleseErgebnis baender =
        foto_einlesen("foto.jpg", 190, 130, ohne_grenze, EinleseWeise{2, false, &bericht});
    EXPECT_GT(bericht.kontextzeilen, 0) << "decoded in bands";
    gleich(baender, foto_einlesen("foto.jpg", 190, 130, ohne_grenze, EinleseWeise{1, false}));
}
