#include "export/jpeg_naht.h"

#include <bit>
#include <cstring>

namespace {

// Whether one of the bytes of w is 0xFF.
inline bool hat_ff(std::uint64_t w) {
    const std::uint64_t x = ~w;
    return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

inline std::uint64_t acht_bytes(const std::uint8_t* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
}

} // namespace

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

void NahtSchreiber::leeren() {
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

void NahtSchreiber::schreiben(std::uint32_t wert, int laenge) {
    puffer_ = puffer_ << laenge | wert;
    belegt_ += laenge;
    if (belegt_ >= 32) leeren();
}

bool NahtSchreiber::kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von, BitStelle bis) {
    std::size_t p = von.byte;
    const int bit = von.bit;
    if (belegt_ == 0 && bit == 0 && bis.byte <= groesse && p <= bis.byte) {
        // both on a byte boundary: the stuffed bytes stay as they are
        const std::size_t n = bis.byte - p;
        if (static_cast<std::size_t>(ende_ - ziel_) < n + 8) {
            gut_ = false;
            return false;
        }
        std::memcpy(ziel_, daten + p, n);
        ziel_ += n;
        p = bis.byte;
    } else {
        // 32 bits at once while no 0xFF is near and they end before bis
        std::uint8_t* z = ziel_;
        std::uint64_t puffer = puffer_;
        const int belegt = belegt_;
        while (p + 8 <= groesse && (p + 4 < bis.byte || (p + 4 == bis.byte && bit <= bis.bit))) {
            const std::uint64_t w = acht_bytes(daten + p);
            // the five bytes the bits come from (the low three are not looked at)
            if (hat_ff(w & ~0xFFFFFFULL) || ende_ - z < 8) break;
            puffer = puffer << 32 | ((w << bit) >> 32);
            z = vier_bytes(z, static_cast<std::uint32_t>(puffer >> belegt));
            p += 4;
        }
        ziel_ = z;
        puffer_ = puffer;
    }
    int b = bit;
    while ((p < bis.byte || (p == bis.byte && b < bis.bit)) && gut_) {
        if (p + 8 <= groesse && (p + 4 < bis.byte || (p + 4 == bis.byte && b <= bis.bit)) && belegt_ < 32) {
            const std::uint64_t w = acht_bytes(daten + p);
            if (!hat_ff(w & ~0xFFFFFFULL)) {
                schreiben(static_cast<std::uint32_t>((w << b) >> 32), 32);
                p += 4;
                continue;
            }
        }
        if (p >= groesse) return false;
        const std::uint8_t byte = daten[p];
        if (byte == 0xFF && (p + 1 >= groesse || daten[p + 1] != 0x00)) return false;
        const int bis_bit = p == bis.byte ? bis.bit : 8;
        const int n = bis_bit - b;
        schreiben(static_cast<std::uint32_t>(byte >> (8 - bis_bit)) & ((1u << n) - 1), n);
        if (bis_bit < 8) break;
        p += byte == 0xFF ? 2 : 1;
        b = 0;
    }
    return gut_;
}

void NahtSchreiber::auffuellen() {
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
