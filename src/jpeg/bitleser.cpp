#include "jpeg/bitleser.h"

bool BitLeser::laden(BitStelle s) {
    pos_ = s.byte;
    puffer_ = 0;
    bits_ = 0;
    nullbits_ = 0;
    marker_ = false;
    if (pos_ > grenze_ || s.bit < 0 || s.bit > 7) return false;
    nachladen();
    if (echte_bits() < s.bit) return false;
    weg(s.bit);
    return true;
}

void BitLeser::nachladen() {
    while (bits_ <= 56) {
        if (!marker_ && pos_ + 8 <= grenze_) {
            const std::uint64_t v = acht_bytes(daten_ + pos_);
            // no 0xFF among the eight bytes: take as many whole bytes as fit at once
            if (!hat_ff(v)) {
                const int n = (64 - bits_) >> 3;
                const std::uint64_t teil = n == 8 ? v : v & ~(~0ULL >> (8 * n));
                puffer_ |= teil >> bits_;
                bits_ += 8 * n;
                pos_ += static_cast<std::size_t>(n);
                continue;
            }
        }
        if (!marker_) {
            if (pos_ < grenze_ && daten_[pos_] != 0xFF) {
                puffer_ |= static_cast<std::uint64_t>(daten_[pos_]) << (56 - bits_);
                ++pos_;
                bits_ += 8;
                continue;
            }
            if (pos_ + 1 < grenze_ && daten_[pos_] == 0xFF && daten_[pos_ + 1] == 0x00) {
                puffer_ |= std::uint64_t{0xFF} << (56 - bits_);
                pos_ += 2;
                bits_ += 8;
                continue;
            }
            // a marker, the end or the bound: zero bits from here on, as libjpeg gives them
            marker_ = true;
        }
        bits_ += 8;
        nullbits_ += 8;
    }
}

BitStelle BitLeser::stelle() const {
    // step back over the bytes still at hand, stuffing bytes included
    const int echt = echte_bits();
    const int zurueck = (echt + 7) / 8;
    std::size_t p = pos_;
    for (int i = 0; i < zurueck; ++i)
        p -= p >= 2 && ist_stopfnull(daten_, p - 1) ? 2 : 1;
    return BitStelle{p, 8 * zurueck - echt};
}

std::size_t naechster_marker(const std::uint8_t* daten, std::size_t p, std::size_t bis) {
    while (p < bis) {
        const void* f = std::memchr(daten + p, 0xFF, bis - p);
        if (!f) return bis;
        p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(f) - daten);
        if (p + 1 >= bis || daten[p + 1] != 0x00) return p;
        p += 2;
    }
    return bis;
}

std::uint64_t bitabstand(const std::uint8_t* daten, BitStelle von, BitStelle bis) {
    // every byte is a data byte but the zero after each 0xFF: the rare 0xFF bytes are found by memchr
    std::uint64_t bytes = bis.byte > von.byte ? bis.byte - von.byte : 0;
    for (std::size_t p = von.byte; p < bis.byte; p += gestopft_breit(daten, p)) {
        const void* f = std::memchr(daten + p, 0xFF, bis.byte - p);
        if (!f) break;
        p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(f) - daten);
        if (p + 1 < bis.byte) --bytes;
    }
    return 8 * bytes + static_cast<std::uint64_t>(bis.bit) - static_cast<std::uint64_t>(von.bit);
}
