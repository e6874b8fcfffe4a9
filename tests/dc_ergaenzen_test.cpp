// A band's own DC table: categories added after all of the file's codes, which keep their bits, where libjpeg
// takes them; the DHT segment put before the scan. (A DC table that lacks a category has at most 15 codes,
// and such codes never fill 16 bits but for the all-ones code: there is always room.)

#include "jpeg/dc_ergaenzen.h"

#include <gtest/gtest.h>

namespace {

HuffTabelle tabelle(std::array<std::uint8_t, 16> anzahlen, std::vector<std::uint8_t> werte) {
    return *huff_tabelle_bauen(anzahlen.data(), werte.data(), true);
}

TEST(DcErgaenzen, NeueCodesNachAllenAlten) {
    const struct {
        const char* name;
        HuffTabelle t;
        std::uint16_t neu;
        // the added categories' code length
        int laenge;
    } faelle[] = {
        // codes 00, 01, 100: the two new ones fit at length 3 (101, 110), leaving 111 free
        {"zwei_auf_der_laengsten", tabelle({0, 2, 1}, {0, 7, 8}), 1 << 9 | 1 << 10, 3},
        // codes 0, 10, 110: at length 3 only 111 is left, which libjpeg refuses; one longer: 1110
        {"eine_laenger", tabelle({1, 1, 1}, {0, 1, 2}), 1 << 9, 4},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::optional<DcErgaenzung> e = dc_ergaenzen(f.t, 1, f.neu);
        ASSERT_TRUE(e);
        for (std::size_t k = 0; k < 16; ++k) {
            if (f.t.laenge[k] != 0) {
                EXPECT_EQ(e->tabelle.laenge[k], f.t.laenge[k]) << k;
                EXPECT_EQ(e->tabelle.code[k], f.t.code[k]) << k;
            } else {
                EXPECT_EQ(e->tabelle.laenge[k], (f.neu >> k & 1) != 0 ? f.laenge : 0) << k;
            }
        }
        // FF C4, its length, class 0 and slot 1, the 16 counts, the values
        const std::vector<std::uint8_t>& s = e->segment;
        ASSERT_GE(s.size(), 21u);
        EXPECT_EQ(s[0], 0xFF);
        EXPECT_EQ(s[1], 0xC4);
        EXPECT_EQ(static_cast<std::size_t>(s[2] << 8 | s[3]), s.size() - 2);
        EXPECT_EQ(s[4], 0x01);
        const std::optional<HuffTabelle> gelesen = huff_tabelle_bauen(&s[5], &s[21], true);
        ASSERT_TRUE(gelesen);
        EXPECT_EQ(gelesen->code, e->tabelle.code);
        EXPECT_EQ(gelesen->laenge, e->tabelle.laenge);
    }
}

TEST(DcErgaenzen, SegmentVorDemScan) {
    const std::vector<std::uint8_t> sos{0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    std::vector<std::uint8_t> kopf{0xFF, 0xD8};
    kopf.insert(kopf.end(), sos.begin(), sos.end());
    const std::vector<std::uint8_t> segment{0xFF, 0xC4, 0x00, 0x02};
    ASSERT_TRUE(vor_scan_einfuegen(kopf, 1, segment));
    std::vector<std::uint8_t> erwartet{0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x02};
    erwartet.insert(erwartet.end(), sos.begin(), sos.end());
    EXPECT_EQ(kopf, erwartet);
    EXPECT_FALSE(vor_scan_einfuegen(kopf, 3, segment)) << "a scan of three components is longer";
}

} // namespace
