#include "jpeg/huffman.h"

namespace {

// The entries of HuffTabelle::mehrere: the bits taken (bits 0-5, so that a shift by the entry masked to six
// bits takes them), whether the block ends with an end-of-block code (bit 6), and the coefficient index's
// step with that code counted as one more (bits 7-13). An entry without a symbol steps past any block, so the
// walk's one bound check sends it to the symbol-by-symbol path.
constexpr std::uint16_t mehrere_eintrag(int bits, int schritt, bool eob) {
    return static_cast<std::uint16_t>(bits | (eob ? 1 << 6 : 0) | (schritt + (eob ? 1 : 0)) << 7);
}
constexpr std::uint16_t mehrere_keiner = 0x7F << 7;

// The AC symbols whose codes lie within the huff_blick bits of idx, each with its extra bits, the last one's
// possibly reaching past those bits (the walk needs their count, not their value): one lookup then steps over
// runs of small coefficients, the bulk of a photo's data. Steps beyond a block are never used.
std::uint16_t mehrere_bauen(const HuffTabelle& t, std::uint32_t idx) {
    int bits = 0, schritt = 0;
    while (bits < huff_blick) {
        const std::uint32_t fenster = (idx << bits) & ((1u << huff_blick) - 1);
        const std::uint16_t e = t.einzeln[fenster];
        const int laenge = e >> 8;
        if (laenge == 0 || bits + laenge > huff_blick) break;
        const int r = (e & 0xFF) >> 4, s = e & 15;
        if (s == 0 && r != 15) return mehrere_eintrag(bits + laenge, schritt, true);
        const int weiter = s == 0 ? 16 : r + 1;
        if (schritt + weiter > 64) break;
        bits += laenge + s;
        schritt += weiter;
    }
    return bits == 0 ? mehrere_keiner : mehrere_eintrag(bits, schritt, false);
}

} // namespace

std::optional<HuffTabelle> huff_tabelle_bauen(const std::uint8_t* anzahlen, const std::uint8_t* werte,
                                              bool dc) {
    HuffTabelle t;
    t.dc = dc;
    int gesamt = 0;
    for (int l = 0; l < 16; ++l) {
        t.anzahlen[static_cast<std::size_t>(l)] = anzahlen[l];
        gesamt += anzahlen[l];
    }
    if (gesamt > 256) return std::nullopt;
    for (int i = 0; i < gesamt; ++i) {
        t.werte[static_cast<std::size_t>(i)] = werte[i];
        if (dc && werte[i] > 15) return std::nullopt;
    }
    // canonical codes, refused where they overflow their length as libjpeg refuses them
    std::int32_t code = 0;
    int k = 0;
    t.groesster.fill(-1);
    for (int l = 1; l <= 16; ++l) {
        const int n = anzahlen[l - 1];
        t.versatz[static_cast<std::size_t>(l)] = k - code;
        // more codes than the length has room for: libjpeg refuses the table, and they would overrun ours
        if (code + n > 1 << l) return std::nullopt;
        for (int i = 0; i < n; ++i, ++k, ++code) {
            const std::uint8_t sym = t.werte[static_cast<std::size_t>(k)];
            if (t.laenge[sym] == 0) {
                t.code[sym] = static_cast<std::uint16_t>(code);
                t.laenge[sym] = static_cast<std::uint8_t>(l);
            }
        }
        if (n > 0) t.groesster[static_cast<std::size_t>(l)] = code - 1;
        if (code >= 1 << l) return std::nullopt;
        code <<= 1;
    }
    // sentinel: a code longer than 16 bits is bad
    t.groesster[17] = 0x7FFFFFFF;
    t.definiert = true;
    return t;
}

void huff_nachschlagen_bauen(HuffTabelle& t) {
    // every code, a symbol's later codes too: the decoder must know them all
    t.einzeln.assign(1u << huff_blick, 0);
    std::uint32_t code = 0;
    std::size_t k = 0;
    for (int l = 1; l <= huff_blick; ++l) {
        const int frei = huff_blick - l;
        for (int i = 0; i < t.anzahlen[static_cast<std::size_t>(l - 1)]; ++i, ++k, ++code)
            for (std::uint32_t j = 0; j < 1u << frei; ++j)
                t.einzeln[code << frei | j] = static_cast<std::uint16_t>(l << 8 | t.werte[k]);
        code <<= 1;
    }
    if (!t.dc) {
        t.mehrere.resize(1u << huff_blick);
        for (std::uint32_t i = 0; i < 1u << huff_blick; ++i)
            t.mehrere[i] = mehrere_bauen(t, i);
    }
}
