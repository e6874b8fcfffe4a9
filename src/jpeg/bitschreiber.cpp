#include "jpeg/bitschreiber.h"

#include <algorithm>
#include <cstring>

namespace {

// Four bytes to z, a zero after each 0xFF; z must have room for eight.
inline std::uint8_t* vier_bytes(std::uint8_t* z, std::uint32_t w) {
    if (!hat_ff(w)) {
        const std::uint32_t be = std::endian::native == std::endian::little ? __builtin_bswap32(w) : w;
        std::memcpy(z, &be, 4);
        return z + 4;
    }
    for (int s = 24; s >= 0; s -= 8) {
        const std::uint8_t byte = static_cast<std::uint8_t>(w >> s);
        *z++ = byte;
        if (byte == 0xFF) *z++ = 0;
    }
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
        const std::uint8_t byte = static_cast<std::uint8_t>(puffer_ >> (belegt_ - 8));
        *ziel_++ = byte;
        if (byte == 0xFF) *ziel_++ = 0;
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

void BitSchreiber::auffuellen() {
    const int luecke = (8 - belegt_ % 8) % 8;
    schreiben((1u << luecke) - 1, luecke);
    bytes_leeren();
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

Kopie BitSchreiber::bitweise_kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von,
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
