#include "export/jpeg_naht.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

int wort(const std::uint8_t* p) {
    return p[0] << 8 | p[1];
}

// Canonical codes from the counts per length and the symbols; false for counts no prefix code allows.
bool tabelle_bauen(const std::uint8_t* anzahl, const std::uint8_t* symbole, int gesamt, HuffmanTabelle& t) {
    t = HuffmanTabelle{};
    std::int32_t kode = 0;
    int k = 0;
    for (int l = 1; l <= 16; ++l) {
        t.erster[l] = kode;
        t.erster_index[l] = k;
        for (int i = 0; i < anzahl[l - 1]; ++i, ++k, ++kode) {
            if (k >= gesamt) return false;
            const std::uint8_t s = symbole[k];
            t.symbole[static_cast<std::size_t>(k)] = s;
            t.kode[s] = static_cast<std::uint16_t>(kode);
            t.laenge[s] = static_cast<std::uint8_t>(l);
            if (l <= 10)
                for (std::int32_t j = kode << (10 - l); j < (kode + 1) << (10 - l); ++j) {
                    t.schnell_symbol[static_cast<std::size_t>(j)] = s;
                    t.schnell_laenge[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(l);
                }
        }
        t.groesster[l] = anzahl[l - 1] ? kode - 1 : -1;
        // a code of all one bits is not allowed, nor more codes than the length holds
        if (kode >= (1 << l) && anzahl[l - 1]) return false;
        kode <<= 1;
    }
    return k == gesamt;
}

bool dht_lesen(const std::uint8_t* p, std::size_t laenge, StromKopf& kopf) {
    std::size_t i = 0;
    while (i < laenge) {
        if (laenge - i < 17) return false;
        const int klasse = p[i] >> 4;
        const int nummer = p[i] & 15;
        if (klasse > 1 || nummer > 1) return false;
        int gesamt = 0;
        for (int l = 0; l < 16; ++l)
            gesamt += p[i + 1 + static_cast<std::size_t>(l)];
        if (gesamt > 256 || laenge - i - 17 < static_cast<std::size_t>(gesamt)) return false;
        HuffmanTabelle& t =
            klasse ? kopf.ac[static_cast<std::size_t>(nummer)] : kopf.dc[static_cast<std::size_t>(nummer)];
        if (!tabelle_bauen(p + i + 1, p + i + 17, gesamt, t)) return false;
        i += 17 + static_cast<std::size_t>(gesamt);
    }
    return true;
}

bool sof_lesen(const std::uint8_t* p, std::size_t laenge, StromKopf& kopf) {
    if (laenge != 6 + 3 * 3 || p[0] != 8 || p[5] != 3) return false;
    kopf.hoehe = wort(p + 1);
    kopf.breite = wort(p + 3);
    kopf.komponenten = 3;
    for (std::size_t c = 0; c < 3; ++c) {
        kopf.h[c] = p[7 + 3 * c] >> 4;
        kopf.v[c] = p[7 + 3 * c] & 15;
        if (kopf.h[c] < 1 || kopf.h[c] > 2 || kopf.v[c] < 1 || kopf.v[c] > 2) return false;
    }
    return kopf.hoehe > 0 && kopf.breite > 0;
}

// The scan must take the frame's components in its order, all 64 coefficients at once.
bool sos_lesen(const std::uint8_t* p, std::size_t laenge, const std::uint8_t* sof, StromKopf& kopf) {
    if (!sof || laenge != 1 + 2 * 3 + 3 || p[0] != 3) return false;
    for (std::size_t c = 0; c < 3; ++c) {
        if (p[1 + 2 * c] != sof[6 + 3 * c]) return false;
        kopf.dc_nummer[c] = p[2 + 2 * c] >> 4;
        kopf.ac_nummer[c] = p[2 + 2 * c] & 15;
        if (kopf.dc_nummer[c] > 1 || kopf.ac_nummer[c] > 1) return false;
    }
    return p[7] == 0 && p[8] == 63 && p[9] == 0;
}

} // namespace

bool strom_kopf_lesen(const std::uint8_t* daten, std::size_t groesse, StromKopf& kopf) {
    kopf = StromKopf{};
    if (groesse < 4 || daten[0] != 0xFF || daten[1] != 0xD8) return false;
    const std::uint8_t* sof = nullptr;
    std::size_t i = 2;
    while (i + 4 <= groesse) {
        if (daten[i] != 0xFF) return false;
        const int marker = daten[i + 1];
        const std::size_t laenge = static_cast<std::size_t>(wort(daten + i + 2));
        if (laenge < 2 || i + 2 + laenge > groesse) return false;
        const std::uint8_t* p = daten + i + 4;
        const std::size_t n = laenge - 2;
        bool gut = true;
        if (marker == 0xC0) {
            gut = !sof && sof_lesen(p, n, kopf);
            sof = p;
            kopf.hoehe_stelle = i + 5;
        } else if (marker == 0xC4) {
            gut = dht_lesen(p, n, kopf);
        } else if (marker == 0xDA) {
            if (!sos_lesen(p, n, sof, kopf)) return false;
            kopf.daten_anfang = i + 2 + laenge;
            const int hmax = std::max({kopf.h[0], kopf.h[1], kopf.h[2]});
            const int vmax = std::max({kopf.v[0], kopf.v[1], kopf.v[2]});
            kopf.mcu_spalten = (kopf.breite + 8 * hmax - 1) / (8 * hmax);
            kopf.mcu_zeilen = (kopf.hoehe + 8 * vmax - 1) / (8 * vmax);
            return true;
        } else if (marker != 0xDB && (marker < 0xE0 || marker > 0xEF) && marker != 0xFE) {
            // other frame types, restart intervals, arithmetic coding: not what the encoder writes here
            return false;
        }
        if (!gut) return false;
        i += 2 + laenge;
    }
    return false;
}

std::size_t entstopfen(std::uint8_t* daten, std::size_t groesse) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < groesse) {
        const void* ff = std::memchr(daten + i, 0xFF, groesse - i);
        const std::size_t e =
            ff ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - daten) : groesse;
        if (j != i) std::memmove(daten + j, daten + i, e - i);
        j += e - i;
        i = e;
        if (i == groesse) break;
        if (i + 1 >= groesse || daten[i + 1] != 0) return SIZE_MAX;
        daten[j++] = 0xFF;
        i += 2;
    }
    return j;
}

namespace {

// The 32 bits from bit pos on, zeros past the end.
inline std::uint32_t spaehen(const std::uint8_t* daten, std::size_t groesse, std::uint64_t pos) {
    const std::size_t b = static_cast<std::size_t>(pos >> 3);
    std::uint64_t w = 0;
    if (b + 8 <= groesse) {
        std::memcpy(&w, daten + b, 8);
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    } else {
        for (std::size_t i = 0; i < 8; ++i)
            w = w << 8 | (b + i < groesse ? daten[b + i] : 0u);
    }
    return static_cast<std::uint32_t>((w << (pos & 7)) >> 32);
}

// The symbol at the top of the 16 bits oben and its code length; length 0 for a code the table lacks.
inline int symbol_lesen(const HuffmanTabelle& t, std::uint32_t oben, int& laenge) {
    const std::size_t schnell = oben >> 6;
    laenge = t.schnell_laenge[schnell];
    if (laenge) return t.schnell_symbol[schnell];
    for (int l = 11; l <= 16; ++l) {
        const std::int32_t kode = static_cast<std::int32_t>(oben >> (16 - l));
        if (kode <= t.groesster[l]) {
            laenge = l;
            return t.symbole[static_cast<std::size_t>(t.erster_index[l] + kode - t.erster[l])];
        }
    }
    laenge = 0;
    return 0;
}

// Walks one block from bit pos on; adds its DC difference to dc. False for a code the tables lack.
inline bool block_ablaufen(const HuffmanTabelle& dc_t, const HuffmanTabelle& ac_t, const std::uint8_t* daten,
                           std::size_t groesse, std::uint64_t& pos, int& dc) {
    std::uint32_t p = spaehen(daten, groesse, pos);
    int laenge = 0;
    const int s = symbol_lesen(dc_t, p >> 16, laenge);
    if (!laenge || s > 11) return false;
    if (s) {
        int wert = static_cast<int>((p << laenge) >> (32 - s));
        if (wert < 1 << (s - 1)) wert -= (1 << s) - 1;
        dc += wert;
    }
    pos += static_cast<std::uint64_t>(laenge + s);
    for (int k = 1; k < 64;) {
        p = spaehen(daten, groesse, pos);
        const int rs = symbol_lesen(ac_t, p >> 16, laenge);
        if (!laenge) return false;
        pos += static_cast<std::uint64_t>(laenge + (rs & 15));
        if (rs & 15) {
            k += (rs >> 4) + 1;
        } else if (rs == 0xF0) {
            k += 16;
        } else {
            break; // end of block
        }
        if (k > 64) return false;
    }
    return true;
}

} // namespace

bool band_ablaufen(const StromKopf& kopf, const std::uint8_t* daten, std::size_t groesse, BandLauf& lauf) {
    lauf = BandLauf{};
    const std::uint64_t ende = static_cast<std::uint64_t>(groesse) * 8;
    const std::uint64_t mcus =
        static_cast<std::uint64_t>(kopf.mcu_spalten) * static_cast<std::uint64_t>(kopf.mcu_zeilen);
    std::array<int, 3> dc{};
    std::uint64_t pos = 0;
    for (std::uint64_t m = 0; m < mcus; ++m) {
        for (std::size_t c = 0; c < 3; ++c) {
            const HuffmanTabelle& dc_t = kopf.dc[static_cast<std::size_t>(kopf.dc_nummer[c])];
            const HuffmanTabelle& ac_t = kopf.ac[static_cast<std::size_t>(kopf.ac_nummer[c])];
            const int bloecke = kopf.h[c] * kopf.v[c];
            for (int b = 0; b < bloecke; ++b) {
                const std::uint64_t anfang = pos;
                if (!block_ablaufen(dc_t, ac_t, daten, groesse, pos, dc[c])) return false;
                if (m == 0 && b == 0) {
                    lauf.erster_dc[c] = dc[c];
                    lauf.dc_anfang[c] = anfang;
                    // the DC code and its bits: read again, as the block walk did not keep them
                    int laenge = 0;
                    const int s = symbol_lesen(dc_t, spaehen(daten, groesse, anfang) >> 16, laenge);
                    lauf.dc_ende[c] = anfang + static_cast<std::uint64_t>(laenge + s);
                }
            }
        }
        if (pos > ende) return false;
    }
    // what is left is the encoder's padding: fewer than eight one bits
    if (ende - pos >= 8) return false;
    const int rest = static_cast<int>(ende - pos);
    if (rest && (daten[groesse - 1] & ((1u << rest) - 1)) != (1u << rest) - 1) return false;
    lauf.bits = pos;
    lauf.letzter_dc = dc;
    return true;
}

void BitSchreiber::leeren() {
    while (belegt_ >= 32) {
        if (ende_ - ziel_ < 8) {
            gut_ = false;
            belegt_ = 0;
            return;
        }
        const std::uint32_t w = static_cast<std::uint32_t>(puffer_ >> (belegt_ - 32));
        const std::uint32_t x = ~w;
        if (!((x - 0x01010101u) & ~x & 0x80808080u)) {
            // no 0xFF byte among the four: nothing to stuff
            ziel_[0] = static_cast<std::uint8_t>(w >> 24);
            ziel_[1] = static_cast<std::uint8_t>(w >> 16);
            ziel_[2] = static_cast<std::uint8_t>(w >> 8);
            ziel_[3] = static_cast<std::uint8_t>(w);
            ziel_ += 4;
        } else {
            for (int s = 24; s >= 0; s -= 8) {
                const std::uint8_t byte = static_cast<std::uint8_t>(w >> s);
                *ziel_++ = byte;
                if (byte == 0xFF) *ziel_++ = 0;
            }
        }
        belegt_ -= 32;
    }
}

void BitSchreiber::schreiben(std::uint32_t wert, int laenge) {
    puffer_ = puffer_ << laenge | wert;
    belegt_ += laenge;
    if (belegt_ >= 32) leeren();
}

void BitSchreiber::kopieren(const std::uint8_t* daten, std::size_t groesse, std::uint64_t von,
                            std::uint64_t bis) {
    while (von < bis && gut_) {
        const int n = static_cast<int>(std::min<std::uint64_t>(32, bis - von));
        schreiben(spaehen(daten, groesse, von) >> (32 - n), n);
        von += static_cast<std::uint64_t>(n);
    }
}

bool BitSchreiber::dc_schreiben(const HuffmanTabelle& tabelle, int differenz) {
    const unsigned betrag = static_cast<unsigned>(differenz < 0 ? -differenz : differenz);
    const int s = static_cast<int>(std::bit_width(betrag));
    if (s > 11 || !tabelle.laenge[static_cast<std::size_t>(s)]) return false;
    schreiben(tabelle.kode[static_cast<std::size_t>(s)], tabelle.laenge[static_cast<std::size_t>(s)]);
    if (s) {
        const int bits = differenz < 0 ? differenz - 1 : differenz;
        schreiben(static_cast<std::uint32_t>(bits) & ((1u << s) - 1), s);
    }
    return true;
}

void BitSchreiber::auffuellen() {
    const int luecke = (8 - belegt_ % 8) % 8;
    schreiben((1u << luecke) - 1, luecke);
    // the last whole bytes, fewer than four
    while (belegt_ >= 8 && gut_) {
        if (ende_ - ziel_ < 2) {
            gut_ = false;
            return;
        }
        const std::uint8_t byte = static_cast<std::uint8_t>(puffer_ >> (belegt_ - 8));
        *ziel_++ = byte;
        if (byte == 0xFF) *ziel_++ = 0;
        belegt_ -= 8;
    }
}
