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

void NahtSchreiber::leeren() {
    while (belegt_ >= 32) {
        if (ende_ - ziel_ < 8) {
            gut_ = false;
            belegt_ = 0;
            return;
        }
        const std::uint32_t w = static_cast<std::uint32_t>(puffer_ >> (belegt_ - 32));
        if (!hat_ff(w)) {
            // no 0xFF among the four bytes: nothing to stuff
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

void NahtSchreiber::schreiben(std::uint32_t wert, int laenge) {
    puffer_ = puffer_ << laenge | wert;
    belegt_ += laenge;
    if (belegt_ >= 32) leeren();
}

bool NahtSchreiber::kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von, BitStelle bis) {
    std::size_t p = von.byte;
    int bit = von.bit;
    while ((p < bis.byte || (p == bis.byte && bit < bis.bit)) && gut_) {
        // 32 bits at once while no 0xFF is near and they end before bis
        if (p + 8 <= groesse && (p + 4 < bis.byte || (p + 4 == bis.byte && bit <= bis.bit))) {
            const std::uint64_t w = acht_bytes(daten + p);
            // the five bytes the bits come from (the low three are not looked at)
            if (!hat_ff(w & ~0xFFFFFFULL)) {
                schreiben(static_cast<std::uint32_t>((w << bit) >> 32), 32);
                p += 4;
                continue;
            }
        }
        if (p >= groesse) return false;
        const std::uint8_t b = daten[p];
        if (b == 0xFF && (p + 1 >= groesse || daten[p + 1] != 0x00)) return false;
        const int bis_bit = p == bis.byte ? bis.bit : 8;
        const int n = bis_bit - bit;
        schreiben(static_cast<std::uint32_t>(b >> (8 - bis_bit)) & ((1u << n) - 1), n);
        if (bis_bit < 8) break;
        p += b == 0xFF ? 2 : 1;
        bit = 0;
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
