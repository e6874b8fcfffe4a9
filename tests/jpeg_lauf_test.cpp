// The entropy walk: its positions and DC predictors at MCU-row starts against libjpeg's own coefficients, and
// band streams built from them that libjpeg decodes to the same coefficients; the header parser's refusals.

#include "band_hilfen.h"
#include "jpeg/lauf.h"
#include "jpeg/marker.h"

#include <gtest/gtest.h>

namespace {

using band_hilfen::Layout;

struct EntropieFall {
    const char* name;
    Layout l;
};

void PrintTo(const EntropieFall& f, std::ostream* aus) {
    *aus << f.name;
}

const std::uint8_t* bytes(const QByteArray& a) {
    return reinterpret_cast<const std::uint8_t*>(a.constData());
}

// The DC value of the last block of component c (scan order = frame order here) in MCU number m.
int letzter_dc(const band_hilfen::Koeffizienten& k, const JpegAufbau& a, int c, std::int64_t m) {
    const ScanKomponente& s = a.scan[static_cast<std::size_t>(c)];
    const auto zeile = static_cast<std::size_t>(m / a.mcus_pro_zeile * s.v + s.v - 1);
    const auto spalte = static_cast<std::size_t>(m % a.mcus_pro_zeile * s.h + s.h - 1);
    return k[static_cast<std::size_t>(s.index)][zeile][spalte][0];
}

// Whether only the encoder's padding (and restart markers) stand between ende and the end marker.
bool endet_mit_fuellbits(const QByteArray& j, BitStelle ende) {
    const auto n = static_cast<std::size_t>(j.size());
    const std::optional<std::size_t> p = nach_fuellbits(bytes(j), n, ende);
    if (!p) return false;
    std::size_t q = *p;
    while (q + 1 < n && bytes(j)[q] == 0xFF && bytes(j)[q + 1] >= 0xD0 && bytes(j)[q + 1] <= 0xD7)
        q += 2;
    return q + 2 == n && bytes(j)[q] == 0xFF && bytes(j)[q + 1] == 0xD9;
}

class EntropieLauf_ : public ::testing::TestWithParam<EntropieFall> {};

// At every MCU-row start the walk's predictors are the DC values libjpeg decoded last (0 after a restart
// marker), and where a restart marker starts the row, the walk stands right after the one the marker
// search finds.
TEST_P(EntropieLauf_, PraediktorenUndStellenAnZeilenanfaengen) {
    const Layout l = GetParam().l;
    const QByteArray jpeg = band_hilfen::jpeg_bauen(l);
    const auto a = aufbau_lesen(bytes(jpeg), static_cast<std::size_t>(jpeg.size()));
    ASSERT_TRUE(a);
    const auto k = band_hilfen::koeffizienten(bytes(jpeg), static_cast<std::size_t>(jpeg.size()));
    EntropieLauf lauf(*a, bytes(jpeg), static_cast<std::size_t>(jpeg.size()));
    for (int r = 0; r < a->mcu_zeilen; ++r) {
        SCOPED_TRACE(r);
        const std::int64_t m = static_cast<std::int64_t>(r) * a->mcus_pro_zeile;
        const MkuZustand z = lauf.zustand();
        ASSERT_FALSE(lauf.gestoppt());
        const bool neu = m == 0 || (a->restart > 0 && m % a->restart == 0);
        for (int c = 0; c < a->komponenten; ++c)
            EXPECT_EQ(z.praediktor[static_cast<std::size_t>(c)], neu ? 0 : letzter_dc(k, *a, c, m - 1));
        if (r > 0 && neu) {
            const auto nach =
                restart_suchen(*a, bytes(jpeg), static_cast<std::size_t>(jpeg.size()), a->scan_anfang, 0, m);
            ASSERT_TRUE(nach);
            EXPECT_EQ(z.stelle, (BitStelle{*nach, 0}));
        }
        ASSERT_TRUE(lauf.mcus(a->mcus_pro_zeile));
    }
    EXPECT_TRUE(endet_mit_fuellbits(jpeg, lauf.zustand().stelle));
    EXPECT_FALSE(lauf.mcus(1)) << "a walk past the last MCU";
}

// Without restart markers: the stream of each row start on (its first DC codes re-emitted, the rest copied
// with the stuffing redone) decodes to the original's coefficients of those rows.
class EntropieBandstrom : public ::testing::TestWithParam<EntropieFall> {};

TEST_P(EntropieBandstrom, GibtDieselbenKoeffizienten) {
    const Layout l = GetParam().l;
    const QByteArray jpeg = band_hilfen::jpeg_bauen(l);
    const auto* d = bytes(jpeg);
    const auto n = static_cast<std::size_t>(jpeg.size());
    const auto a = aufbau_lesen(d, n);
    ASSERT_TRUE(a);
    const auto k = band_hilfen::koeffizienten(d, n);
    EntropieLauf lauf(*a, d, n);
    for (int r = 0; r < a->mcu_zeilen; ++r) {
        SCOPED_TRACE(r);
        const std::int64_t m = static_cast<std::int64_t>(r) * a->mcus_pro_zeile;
        const MkuZustand z = lauf.zustand();
        std::vector<std::uint8_t> bits(2 * n + 64);
        BitSchreiber w(bits.data(), bits.data() + bits.size());
        BitStelle weiter;
        ASSERT_TRUE(band_anfang(*a, d, n, z, m, w, weiter));
        const Kopie kopie = w.kopieren(d, n, weiter, BitStelle{n, 0});
        EXPECT_FALSE(kopie.vollstaendig);
        EXPECT_EQ(kopie.ende.byte, n - 2) << "the copy stops at the end marker";
        w.mit_einsen_auffuellen();
        std::vector<std::uint8_t> strom = band_kopf(*a, d, l.h - r * a->mcu_hoehe);
        strom.insert(strom.end(), bits.data(), w.stelle());
        strom.push_back(0xFF);
        strom.push_back(0xD9);
        const auto kb = band_hilfen::koeffizienten(strom.data(), strom.size());
        for (int c = 0; c < a->komponenten; ++c) {
            const int v = a->scan[static_cast<std::size_t>(c)].v;
            const auto& ko = k[static_cast<std::size_t>(c)];
            const auto& kbc = kb[static_cast<std::size_t>(c)];
            ASSERT_EQ(kbc.size() + static_cast<std::size_t>(r * v), ko.size());
            for (std::size_t y = 0; y < kbc.size(); ++y)
                ASSERT_EQ(kbc[y], ko[y + static_cast<std::size_t>(r * v)])
                    << "component " << c << " row " << y;
        }
        ASSERT_TRUE(lauf.mcus(a->mcus_pro_zeile));
    }
}

const EntropieFall ohne_restart[] = {
    {"grau", Layout{77, 45, 1, 1, 1, 0, false, 95}},     {"voll_444", Layout{40, 33, 3, 1, 1, 0, false, 98}},
    {"quer_422", Layout{71, 50, 3, 2, 1, 0, false, 92}}, {"hoch_440", Layout{50, 71, 3, 1, 2, 0, false, 90}},
    {"halb_420", Layout{97, 83, 3, 2, 2, 0, false, 90}},
};

const EntropieFall mit_restart[] = {
    {"restart_zeile", Layout{97, 83, 3, 2, 2, 1, true, 90}},
    {"restart_4_teilt", Layout{128, 70, 3, 2, 1, 4, false, 95}},
    {"restart_4_teilt_nicht", Layout{90, 70, 3, 2, 2, 4, false, 95}},
    {"grau_restart_3", Layout{70, 40, 1, 1, 1, 3, false, 90}},
};

std::string fallname(const ::testing::TestParamInfo<EntropieFall>& fall) {
    return fall.param.name;
}

INSTANTIATE_TEST_SUITE_P(OhneRestart, EntropieLauf_, ::testing::ValuesIn(ohne_restart), fallname);
INSTANTIATE_TEST_SUITE_P(MitRestart, EntropieLauf_, ::testing::ValuesIn(mit_restart), fallname);
// band streams with restart markers start at a marker and are renumbered, not re-emitted
INSTANTIATE_TEST_SUITE_P(OhneRestart, EntropieBandstrom, ::testing::ValuesIn(ohne_restart), fallname);

// What the walk is not for: the header says so, or the data is cut or broken.
TEST(EntropieGrenzen, VerweigertWasNichtFuerBaenderIst) {
    const QByteArray gut = band_hilfen::jpeg_bauen(Layout{64, 64, 3, 2, 2, 0, false, 90});
    Layout progressiv{64, 64, 3, 2, 2, 0, false, 90};
    progressiv.progressiv = true;
    Layout arithmetisch{64, 64, 3, 2, 2, 0, false, 90};
    arithmetisch.arithmetisch = true;
    // the chroma components' quantisation table redefined as table 2: libjpeg stops once decoding starts
    QByteArray ohne_tabelle = gut;
    const qsizetype zweite_dqt = gut.indexOf(QByteArray("\xFF\xDB\x00\x43\x01", 5));
    ASSERT_GT(zweite_dqt, 0);
    ohne_tabelle[zweite_dqt + 4] = '\x02';
    for (const QByteArray& j : {band_hilfen::jpeg_bauen(progressiv), band_hilfen::jpeg_bauen(arithmetisch),
                                gut.left(gut.indexOf("\xFF\xDA")), ohne_tabelle})
        EXPECT_FALSE(aufbau_lesen(bytes(j), static_cast<std::size_t>(j.size())));

    // tables libjpeg refuses: five codes of two bits, all codes of a length used, a DC category above 15
    const std::uint8_t werte[8] = {0, 1, 2, 3, 4, 5, 6, 16};
    const std::uint8_t fuenf_aus_zwei[16] = {0, 5};
    const std::uint8_t voll[16] = {2};
    const std::uint8_t gut_dc[16] = {0, 1, 5, 1, 1};
    EXPECT_FALSE(huff_tabelle_bauen(fuenf_aus_zwei, werte, false));
    EXPECT_FALSE(huff_tabelle_bauen(voll, werte, false));
    EXPECT_TRUE(huff_tabelle_bauen(gut_dc, werte, false));
    EXPECT_FALSE(huff_tabelle_bauen(gut_dc, werte, true));

    const auto a = aufbau_lesen(bytes(gut), static_cast<std::size_t>(gut.size()));
    ASSERT_TRUE(a);
    const std::int64_t alle = static_cast<std::int64_t>(a->mcus_pro_zeile) * a->mcu_zeilen;
    // cut in the middle of the data, cut before the end marker, a marker inside the data
    QByteArray mit_marker = gut;
    mit_marker[static_cast<qsizetype>(a->scan_anfang) + 40] = '\xFF';
    mit_marker[static_cast<qsizetype>(a->scan_anfang) + 41] = '\xD3';
    const QByteArray ohne_ende = gut.left(gut.size() - 2);
    for (const QByteArray& j : {gut.left(gut.size() / 2), mit_marker}) {
        EntropieLauf lauf(*a, bytes(j), static_cast<std::size_t>(j.size()));
        EXPECT_FALSE(lauf.mcus(alle));
    }
    EntropieLauf lauf(*a, bytes(ohne_ende), static_cast<std::size_t>(ohne_ende.size()));
    EXPECT_TRUE(lauf.mcus(alle));
    EXPECT_FALSE(endet_mit_fuellbits(ohne_ende, lauf.zustand().stelle));
    EXPECT_FALSE(scan_endet_sauber(*a, bytes(ohne_ende), static_cast<std::size_t>(ohne_ende.size())));
    // one stray restart marker before the end is fine
    const QByteArray streuner = gut.left(gut.size() - 2) + QByteArray("\xFF\xD0\xFF\xD9", 4);
    EntropieLauf mit_streuner(*a, bytes(streuner), static_cast<std::size_t>(streuner.size()));
    EXPECT_TRUE(mit_streuner.mcus(alle));
    EXPECT_TRUE(endet_mit_fuellbits(streuner, mit_streuner.zustand().stelle));
    EXPECT_TRUE(scan_endet_sauber(*a, bytes(streuner), static_cast<std::size_t>(streuner.size())));
}

// The header parser reads no byte past a segment: an SOS segment of length 2 ends the header where it
// stands, and every cut of a header is refused without reading past the cut.
TEST(EntropieGrenzen, KopfLiestNichtUeberSegmenteHinaus) {
    const QByteArray gut = band_hilfen::jpeg_bauen(Layout{64, 64, 3, 2, 2, 0, false, 90});
    const qsizetype sos = gut.indexOf("\xFF\xDA");
    ASSERT_GT(sos, 0);
    // a copy of exactly the bytes up to an empty SOS segment, so that a read past it is a read past the data
    const QByteArray leer_sos = gut.left(sos) + QByteArray("\xFF\xDA\x00\x02", 4);
    std::vector<std::uint8_t> genau(leer_sos.begin(), leer_sos.end());
    EXPECT_FALSE(aufbau_lesen(genau.data(), genau.size()));
    for (qsizetype n = 0; n < sos + 14; ++n) {
        std::vector<std::uint8_t> teil(gut.begin(), gut.begin() + n);
        EXPECT_FALSE(aufbau_lesen(teil.data(), teil.size())) << n;
        const auto ende = kopf_ende(teil.data(), teil.size());
        ASSERT_TRUE(ende) << n;
        EXPECT_TRUE(*ende == 0 || *ende == static_cast<std::size_t>(sos) + 14) << n;
    }
    EXPECT_EQ(kopf_ende(bytes(gut), static_cast<std::size_t>(gut.size())),
              static_cast<std::size_t>(sos) + 14);
    EXPECT_FALSE(kopf_ende(reinterpret_cast<const std::uint8_t*>("GIF89a"), 6));
}

// The writer stuffs every 0xFF it writes, pads with ones, and re-emits DC differences in their categories.
TEST(BitSchreiber_, StopftUndKodiertDc) {
    std::vector<std::uint8_t> puffer(32);
    BitSchreiber w(puffer.data(), puffer.data() + puffer.size());
    w.schreiben(0xFF, 8);
    w.schreiben(0x3, 2);
    w.schreiben(0x3F, 6);
    w.schreiben(0x5, 3);
    w.mit_einsen_auffuellen();
    EXPECT_EQ(std::vector<std::uint8_t>(puffer.data(), w.stelle()),
              (std::vector<std::uint8_t>{0xFF, 0x00, 0xFF, 0x00, 0xBF}));

    // the standard luminance DC table: category 0 is 00, 1 is 010, 2 is 011, 11 is 111111110
    const std::uint8_t anzahlen[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const std::uint8_t werte[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const auto t = huff_tabelle_bauen(anzahlen, werte, true);
    ASSERT_TRUE(t);
    std::vector<std::uint8_t> dc_puffer(32);
    BitSchreiber dc(dc_puffer.data(), dc_puffer.data() + dc_puffer.size());
    EXPECT_TRUE(dc.dc(*t, 0));     // 00
    EXPECT_TRUE(dc.dc(*t, -1));    // 010 0
    EXPECT_TRUE(dc.dc(*t, 3));     // 011 11
    EXPECT_TRUE(dc.dc(*t, -2047)); // 111111110 00000000000
    EXPECT_FALSE(dc.dc(*t, 2048)) << "category 12 has no code";
    dc.mit_einsen_auffuellen();
    EXPECT_EQ(std::vector<std::uint8_t>(dc_puffer.data(), dc.stelle()),
              (std::vector<std::uint8_t>{0x11, 0xFF, 0x00, 0xE0, 0x01}));
    // a buffer too small is told, never overrun
    std::vector<std::uint8_t> eng(4);
    BitSchreiber voll(eng.data(), eng.data() + eng.size());
    voll.schreiben(0x12345678, 32);
    voll.schreiben(0x9ABCDEF0, 32);
    voll.mit_einsen_auffuellen();
    EXPECT_FALSE(voll.gut());
}

} // namespace
