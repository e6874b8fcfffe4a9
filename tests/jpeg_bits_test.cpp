// The bit reader and the bit writer against a plain byte-by-byte reading of the same data: a run of bits
// copied through the writer in pieces of any size gives the bits the reader reads, whatever falls on a piece
// boundary (a stuffed byte, a marker, a partial byte waiting in the writer); and where a copy may stop.

#include "jpeg/bandstrom.h"
#include "jpeg/bitleser.h"
#include "jpeg/bitschreiber.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Entropy-coded data as a file holds it: random bytes, one in ff_jedes of them 0xFF (stuffed), and with
// mit_marker a marker somewhere.
std::vector<std::uint8_t> daten_bauen(std::mt19937& zufall, std::size_t bytes, bool mit_marker,
                                      int ff_jedes) {
    std::vector<std::uint8_t> d;
    std::uniform_int_distribution<int> byte(0, 254), viertel(0, 3), ff(1, ff_jedes);
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<std::uint8_t>(ff(zufall) == 1 ? 0xFF : byte(zufall));
        d.push_back(b);
        if (b == 0xFF) d.push_back(0x00);
    }
    if (mit_marker) {
        std::uniform_int_distribution<std::size_t> stelle(0, d.size());
        std::size_t p = stelle(zufall);
        // never between a 0xFF and its zero
        if (p > 0 && p < d.size() && d[p - 1] == 0xFF) ++p;
        const std::uint8_t m =
            viertel(zufall) == 0 ? 0xD9 : static_cast<std::uint8_t>(0xD0 + viertel(zufall));
        d.insert(d.begin() + static_cast<std::ptrdiff_t>(p), {0xFF, m});
    }
    return d;
}

// The data bits from von to the first marker or the end, read byte by byte: the reference.
std::vector<bool> einfach_lesen(const std::vector<std::uint8_t>& d, BitStelle von) {
    std::vector<bool> bits;
    for (std::size_t p = von.byte; p < d.size();) {
        if (d[p] == 0xFF && (p + 1 >= d.size() || d[p + 1] != 0x00)) break;
        for (int i = p == von.byte ? von.bit : 0; i < 8; ++i)
            bits.push_back((d[p] >> (7 - i) & 1) != 0);
        p += d[p] == 0xFF ? 2 : 1;
    }
    return bits;
}

// The bits of stuffed bytes, the stuffing taken out; false when a 0xFF lacks its zero.
bool entstopft_lesen(const std::uint8_t* anfang, const std::uint8_t* ende, std::vector<bool>& bits) {
    for (const std::uint8_t* p = anfang; p < ende; ++p) {
        for (int i = 0; i < 8; ++i)
            bits.push_back((*p >> (7 - i) & 1) != 0);
        if (*p == 0xFF && (++p == ende || *p != 0x00)) return false;
    }
    return true;
}

// A position in d where a copy may start or end: never on a stuffing zero, and on a marker only at its
// first byte, before any of its bits.
BitStelle stelle_in(const std::vector<std::uint8_t>& d, std::size_t byte, int bit) {
    if (byte > 0 && byte < d.size() && d[byte - 1] == 0xFF && d[byte] == 0x00) ++byte;
    if (byte >= d.size()) return BitStelle{d.size(), 0};
    if (byte > 0 && ist_marker(d.data(), d.size(), byte - 1)) return BitStelle{byte - 1, 0};
    if (ist_marker(d.data(), d.size(), byte)) return BitStelle{byte, 0};
    return BitStelle{byte, bit};
}

// Copied in pieces of 1 to 64 bytes, each piece ending at a random bit of its last byte or on a byte, after
// 0 to 7 bits already waiting in the writer: the writer gives the reader's bits, and every piece ends where
// it was asked to or at the marker. Dense 0xFF bytes try the stops; sparse ones, as in real data, the runs
// copied a word at a time.
TEST(JpegBits, KopieInStueckenGibtDieBitsDesLesers) {
    std::mt19937 zufall(20261217);
    for (int fall = 0; fall < 4000; ++fall) {
        SCOPED_TRACE(fall);
        const std::vector<std::uint8_t> d =
            daten_bauen(zufall, 1 + zufall() % 300, fall % 3 == 0, fall % 2 == 0 ? 4 : 100);
        const BitStelle von = stelle_in(d, zufall() % d.size(), static_cast<int>(zufall() % 8));
        const int vorweg = static_cast<int>(zufall() % 8);
        const auto vorweg_bits = static_cast<std::uint32_t>(zufall() & ((1u << vorweg) - 1));

        // the reader's bits from von to the stop
        BitLeser l(d.data(), d.size());
        ASSERT_TRUE(l.laden(von));
        std::vector<bool> gelesen;
        for (;;) {
            l.auffuellen();
            if (l.echte_bits() == 0) break;
            gelesen.push_back((l.oben() >> 63) != 0);
            l.weg(1);
        }
        ASSERT_EQ(gelesen, einfach_lesen(d, von));

        std::vector<std::uint8_t> aus(2 * d.size() + 64);
        BitSchreiber w(aus.data(), aus.data() + aus.size());
        w.schreiben(vorweg_bits, vorweg);
        BitStelle bei = von;
        const int groesste = 1 + static_cast<int>(zufall() % 64);
        for (;;) {
            const std::size_t schritt = 1 + zufall() % static_cast<std::size_t>(groesste);
            BitStelle bis =
                stelle_in(d, bei.byte + schritt, zufall() % 2 ? 0 : static_cast<int>(zufall() % 8));
            // a marker right after bei pulls bis back onto bei: then on to the end, where the copy stops at
            // it
            if (bis.byte < bei.byte || (bis.byte == bei.byte && bis.bit <= bei.bit))
                bis = BitStelle{d.size(), 0};
            const Kopie k = w.kopieren(d.data(), d.size(), bei, bis);
            ASSERT_TRUE(stopp_gueltig(d.data(), d.size(), k, bis)) << bis.byte << "." << bis.bit;
            bei = k.ende;
            if (!k.vollstaendig || bis.byte >= d.size()) break;
        }
        w.mit_einsen_auffuellen();
        ASSERT_TRUE(w.gut());

        std::vector<bool> erwartet;
        for (int i = vorweg - 1; i >= 0; --i)
            erwartet.push_back((vorweg_bits >> i & 1) != 0);
        erwartet.insert(erwartet.end(), gelesen.begin(), gelesen.end());
        while (erwartet.size() % 8 != 0)
            erwartet.push_back(true);
        std::vector<bool> geschrieben;
        ASSERT_TRUE(entstopft_lesen(aus.data(), w.stelle(), geschrieben)) << "a 0xFF without its zero";
        ASSERT_EQ(geschrieben, erwartet);
    }
}

// The data bits between two places, counted without the stuffing: what the plain reading gives from the
// first place less what it gives from the second, wherever the places fall among 0xFF bytes.
TEST(JpegBits, BitabstandZaehltNurDatenbits) {
    std::mt19937 zufall(20261218);
    for (int fall = 0; fall < 500; ++fall) {
        SCOPED_TRACE(fall);
        const std::vector<std::uint8_t> d =
            daten_bauen(zufall, 1 + zufall() % 300, false, fall % 2 ? 4 : 100);
        BitStelle von = stelle_in(d, zufall() % d.size(), static_cast<int>(zufall() % 8));
        BitStelle bis = stelle_in(d, zufall() % (d.size() + 1), static_cast<int>(zufall() % 8));
        if (bis.byte < von.byte || (bis.byte == von.byte && bis.bit < von.bit)) std::swap(von, bis);
        const std::size_t erwartet = einfach_lesen(d, von).size() - einfach_lesen(d, bis).size();
        EXPECT_EQ(bitabstand(d.data(), von, bis), erwartet);
    }
}

// Where a piece may end: where it was asked to, or short of it at a real marker or at the data's end; the
// copy that once went one byte past a stuffed 0xFF at a piece's end is caught.
TEST(JpegBits, StoppNurAmZielAmMarkerOderAmEnde) {
    //                           0     1     2     3     4     5     6     7
    const std::uint8_t d[] = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0x78};
    const std::size_t n = sizeof d;
    struct Fall {
        const char* name;
        Kopie k;
        BitStelle bis;
        bool gueltig;
    };
    const Fall faelle[] = {
        {"am_ziel", Kopie{BitStelle{3, 0}, true}, BitStelle{3, 0}, true},
        {"am_ziel_mitten_im_byte", Kopie{BitStelle{3, 5}, true}, BitStelle{3, 5}, true},
        {"am_marker", Kopie{BitStelle{4, 0}, false}, BitStelle{7, 0}, true},
        {"am_ende", Kopie{BitStelle{n, 0}, false}, BitStelle{n, 0}, true},
        {"hinter_dem_gestopften_byte", Kopie{BitStelle{3, 0}, false}, BitStelle{2, 0}, false},
        {"auf_dem_gestopften_byte", Kopie{BitStelle{1, 0}, false}, BitStelle{3, 0}, false},
        {"mitten_in_den_daten", Kopie{BitStelle{6, 0}, false}, BitStelle{7, 0}, false},
        {"nicht_auf_einem_byte", Kopie{BitStelle{4, 3}, false}, BitStelle{7, 0}, false},
        {"woanders_als_verlangt", Kopie{BitStelle{3, 0}, true}, BitStelle{6, 0}, false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(stopp_gueltig(d, n, f.k, f.bis), f.gueltig) << f.name;
}

} // namespace
