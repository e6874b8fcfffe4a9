#include "jpeg/bitschreiber.h"

#include <algorithm>
#include <cstring>

namespace {

// The byte to z, followed by its stuffing zero when it is an 0xFF; z must have room for two.
inline std::uint8_t* gestopft_schreiben(std::uint8_t* z, std::uint8_t byte) {
    z[0] = byte;
    z[1] = 0;
    return z + gestopft_breit(z, 0);
}

// Four bytes to z, a zero after each 0xFF; z must have room for eight.
inline std::uint8_t* vier_bytes(std::uint8_t* z, std::uint32_t w) {
    if (!hat_ff(w)) {
        const std::uint32_t be = std::endian::native == std::endian::little ? __builtin_bswap32(w) : w;
        std::memcpy(z, &be, 4);
        return z + 4;
    }
    for (int s = 24; s >= 0; s -= 8)
        z = gestopft_schreiben(z, static_cast<std::uint8_t>(w >> s));
    return z;
}

// The n whole bytes on top of w (n at most 7) to z, a zero after each 0xFF; z must have room for 14.
inline std::uint8_t* oberste_bytes(std::uint8_t* z, std::uint64_t w, int n) {
    if (!hat_ff(w)) {
        // the bytes below the n are zero, and the store of all eight is cheaper than n single ones
        const std::uint64_t be = std::endian::native == std::endian::little ? __builtin_bswap64(w) : w;
        std::memcpy(z, &be, 8);
        return z + n;
    }
    for (int i = 0; i < n; ++i)
        z = gestopft_schreiben(z, static_cast<std::uint8_t>(w >> (56 - 8 * i)));
    return z;
}

} // namespace

void BitSchreiber::leeren() {
    // the members in locals: a byte stored through ziel_ might alias them and force reloads
    std::uint8_t* z = ziel_;
    int belegt = belegt_;
    while (belegt >= 32) {
        if (ende_ - z < 8) {
            gut_ = false;
            belegt = 0;
            break;
        }
        z = vier_bytes(z, static_cast<std::uint32_t>(puffer_ >> (belegt - 32)));
        belegt -= 32;
    }
    ziel_ = z;
    belegt_ = belegt;
}

void BitSchreiber::bytes_leeren() {
    while (belegt_ >= 8 && gut_) {
        if (ende_ - ziel_ < 2) {
            gut_ = false;
            return;
        }
        ziel_ = gestopft_schreiben(ziel_, static_cast<std::uint8_t>(puffer_ >> (belegt_ - 8)));
        belegt_ -= 8;
    }
}

void BitSchreiber::schreiben(std::uint32_t wert, int laenge) {
    if (laenge == 0) return;
    const std::uint64_t maske = (std::uint64_t{1} << laenge) - 1;
    puffer_ = puffer_ << laenge | (wert & maske);
    belegt_ += laenge;
    if (belegt_ >= 32) leeren();
}

bool BitSchreiber::dc(const HuffTabelle& t, int differenz) {
    const int betrag = differenz < 0 ? -differenz : differenz;
    int s = 0;
    while (s < 16 && (betrag >> s) != 0)
        ++s;
    if (s > 15 || t.laenge[static_cast<std::size_t>(s)] == 0) return false;
    schreiben(t.code[static_cast<std::size_t>(s)], t.laenge[static_cast<std::size_t>(s)]);
    // negative differences as their ones' complement in s bits
    const int extra = differenz < 0 ? differenz - 1 : differenz;
    schreiben(static_cast<std::uint32_t>(extra), s);
    return true;
}

int BitSchreiber::mit_einsen_auffuellen() {
    const int luecke = (8 - belegt_ % 8) % 8;
    schreiben((1u << luecke) - 1, luecke);
    bytes_leeren();
    return luecke;
}

std::size_t BitSchreiber::ausgerichtet_kopieren(const std::uint8_t* daten, std::size_t von, std::size_t bis) {
    // the file's bytes as they are, stuffing included, up to the first marker; a stuffing pair cut by bis
    // counts as a stop, like a marker
    std::size_t p = naechster_marker(daten, von, bis);
    const std::size_t n = p - von;
    if (static_cast<std::size_t>(ende_ - ziel_) < n + 8) {
        gut_ = false;
        return von;
    }
    std::memcpy(ziel_, daten + von, n);
    ziel_ += n;
    return p;
}

BitStelle BitSchreiber::kopfbyte_kopieren(const std::uint8_t* daten, BitStelle von, std::size_t bis) {
    // only a data byte wholly before bis; a marker or a cut stuffing pair is the reader's to judge
    if (von.bit == 0 || von.byte >= bis) return von;
    const std::size_t breite = gestopft_breit(daten, von.byte);
    if (von.byte + breite > bis || (breite == 2 && daten[von.byte + 1] != 0x00)) return von;
    const int rest = 8 - von.bit;
    schreiben(daten[von.byte] & ((1u << rest) - 1), rest);
    return BitStelle{von.byte + breite, 0};
}

std::size_t BitSchreiber::wortweise_kopieren(const std::uint8_t* daten, std::size_t von, std::size_t bis) {
    bytes_leeren();
    if (!gut_) return von;
    // the members in locals, as in leeren; fewer than eight bits wait at the top of each round
    std::uint64_t puffer = puffer_;
    int belegt = belegt_;
    std::uint8_t* z = ziel_;
    std::size_t p = von;
    while (p + 8 <= bis && ende_ - z >= 16) {
        const std::uint64_t w = acht_bytes(daten + p);
        if (!hat_ff(w)) {
            // the common round: seven bytes in, seven out, and as many bits wait as before
            const std::uint64_t neu = puffer << 56 | w >> 8;
            const std::uint64_t aus = neu >> belegt << 8;
            if (!hat_ff(aus)) {
                const std::uint64_t be =
                    std::endian::native == std::endian::little ? __builtin_bswap64(aus) : aus;
                std::memcpy(z, &be, 8);
                z += 7;
                p += 7;
                puffer = neu;
                continue;
            }
        }
        // seven bytes at a time, or those before the first 0xFF
        int k = 7;
        if (hat_ff(w)) {
            k = 0;
            while (daten[p + static_cast<std::size_t>(k)] != 0xFF)
                ++k;
        }
        if (k > 0) {
            puffer = puffer << (8 * k) | w >> (64 - 8 * k);
            belegt += 8 * k;
            p += static_cast<std::size_t>(k);
        } else if (daten[p + 1] == 0x00) {
            puffer = puffer << 8 | 0xFF;
            belegt += 8;
            p += 2;
        } else {
            // a marker: the reader stops at it as it always does
            break;
        }
        const int n = belegt >> 3;
        z = oberste_bytes(z, (puffer >> (belegt & 7)) << (64 - 8 * n), n);
        belegt &= 7;
    }
    puffer_ = puffer;
    belegt_ = belegt;
    ziel_ = z;
    return p;
}

Kopie BitSchreiber::bitweise_kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von,
                                      BitStelle bis) {
    // the long middle a word at a time; the first partial byte, every stop and the end through the reader
    von = kopfbyte_kopieren(daten, von, bis.byte);
    if (von.bit == 0) von.byte = wortweise_kopieren(daten, von.byte, bis.byte);
    return lesend_kopieren(daten, groesse, von, bis);
}

Kopie BitSchreiber::lesend_kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von,
                                    BitStelle bis) {
    // the reader stops at bis's byte boundary; a partial last byte is read whole and its rest dropped
    std::size_t grenze = bis.byte;
    if (bis.bit > 0 && bis.byte < groesse) grenze += gestopft_breit(daten, bis.byte);
    grenze = std::min(grenze, groesse);
    BitLeser l(daten, grenze);
    if (!l.laden(von)) return Kopie{von, false};
    for (;;) {
        l.auffuellen();
        if (!l.gestoppt()) {
            while (l.echte_bits() >= 32 && !l.gestoppt()) {
                schreiben(static_cast<std::uint32_t>(l.oben() >> 32), 32);
                l.weg(32);
                l.auffuellen();
            }
            continue;
        }
        const bool am_ziel = l.halt() == grenze;
        int rest = l.echte_bits();
        if (am_ziel && bis.bit > 0) rest -= 8 - bis.bit;
        while (rest > 0) {
            const int n = std::min(rest, 32);
            schreiben(static_cast<std::uint32_t>(l.oben() >> (64 - n)), n);
            l.weg(n);
            rest -= n;
        }
        if (am_ziel) return Kopie{bis, true};
        return Kopie{BitStelle{l.halt(), 0}, false};
    }
}

Kopie BitSchreiber::kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von, BitStelle bis) {
    if (bis.byte > groesse) bis = BitStelle{groesse, 0};
    if (von.bit == 0 && belegt_ % 8 == 0 && von.byte <= bis.byte) {
        // both on a byte boundary: the whole bytes waiting go out first, then the file's bytes as they are
        bytes_leeren();
        const std::size_t p = ausgerichtet_kopieren(daten, von.byte, bis.byte);
        if (!gut_) return Kopie{von, false};
        if (p < bis.byte) return Kopie{BitStelle{p, 0}, false};
        if (bis.bit == 0) return Kopie{bis, true};
        von = BitStelle{p, 0};
    }
    return bitweise_kopieren(daten, groesse, von, bis);
}
