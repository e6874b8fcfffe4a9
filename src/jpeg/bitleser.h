#pragma once
// Reading the entropy-coded bits of a JPEG, mapped to the file's bytes: stuffing (0xFF 0x00) is taken out,
// and a marker, the data's end or a bound set by the caller ends the bits (zero bits follow, as libjpeg gives
// them). Positions are in the file's bytes, stuffing bytes included, so a run of bits can be copied straight
// from the file.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A bit in the file: the byte and how many of its bits (from the top) come before it.
struct BitStelle {
    std::size_t byte = 0;
    int bit = 0;
    friend bool operator==(const BitStelle&, const BitStelle&) = default;
};

// The eight bytes at p, first byte on top.
inline std::uint64_t acht_bytes(const std::uint8_t* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
}

// Whether one of the bytes of w is 0xFF.
inline bool hat_ff(std::uint64_t w) {
    const std::uint64_t x = ~w;
    return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

// The bytes the data byte at daten[p] takes in the stream: an 0xFF takes two, with its stuffing zero.
inline std::size_t gestopft_breit(const std::uint8_t* daten, std::size_t p) {
    return daten[p] == 0xFF ? 2 : 1;
}

// Whether daten[p] is the stuffing zero of the 0xFF before it: the second byte of a stuffed 0xFF, where no
// run of bytes may start or end.
inline bool ist_stopfnull(const std::uint8_t* daten, std::size_t p) {
    return p > 0 && daten[p - 1] == 0xFF && daten[p] == 0x00;
}

// Whether m, the byte after an 0xFF, makes a restart marker (RST0 to RST7).
inline bool ist_restart(std::uint8_t m) {
    return (m & 0xF8) == 0xD0;
}

// Whether daten[p] starts a marker: 0xFF not followed by a stuffing zero (or the last byte there is).
inline bool ist_marker(const std::uint8_t* daten, std::size_t groesse, std::size_t p) {
    return p < groesse && daten[p] == 0xFF && (p + 1 >= groesse || daten[p + 1] != 0x00);
}

// The first marker of daten[p, bis) (stuffed 0xFF 0x00 pairs are data; a 0xFF as the last byte before bis
// counts as a stop, for its next byte is not there to tell), or bis when there is none. The one scan for
// markers: restart markers, the end of the scan, and where a copy of bytes must stop.
std::size_t naechster_marker(const std::uint8_t* daten, std::size_t p, std::size_t bis);

// The bits of daten[0, grenze) from a start on, up to 64 of them at hand. grenze is the data's end or any
// byte boundary the caller wants the bits to stop at.
class BitLeser {
  public:
    BitLeser(const std::uint8_t* daten, std::size_t grenze) : daten_(daten), grenze_(grenze) {}

    // Goes to s; false when s lies beyond the bits there are.
    bool laden(BitStelle s);

    // At least 57 bits at hand, or every bit left before the stop (then zero bits after it).
    void auffuellen() {
        if (bits_ <= 56) nachladen();
    }
    // For a hot loop that refills without a branch. frei_bis: where the bytes without 0xFF from the next one
    // to read on end (the next 0xFF, the stop, or the bound); frei_vor(frei): the eight bytes a refill reads
    // lie before frei; hinter(p): the next byte to read lies past p, so a frei found before is used up.
    std::size_t frei_bis() const {
        if (marker_) return pos_;
        const void* f = std::memchr(daten_ + pos_, 0xFF, grenze_ - pos_);
        return f ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(f) - daten_) : grenze_;
    }
    bool frei_vor(std::size_t frei) const { return pos_ + 8 <= frei; }
    bool hinter(std::size_t p) const { return pos_ > p; }
    // The refill where frei_vor holds and at most 56 bits are at hand: one load, no branch, then 56 to 63
    // bits at hand. The bits past bits() may then be the data's next bits instead of zeros: the ones any
    // later refill puts there.
    void frei_auffuellen() {
        puffer_ |= acht_bytes(daten_ + pos_) >> bits_;
        pos_ += static_cast<std::size_t>((63 - bits_) >> 3);
        bits_ |= 56;
    }
    // The bits at hand, the next one on top.
    std::uint64_t oben() const { return puffer_; }
    // Bits at hand, the zero bits after a stop included.
    int bits() const { return bits_; }
    // Bits at hand that are data.
    int echte_bits() const { return bits_ - nullbits_; }
    void weg(int n) {
        puffer_ <<= n;
        bits_ -= n;
    }
    // Whether more was taken than there is data: a code ran into a marker or the data's end.
    bool ueberlaufen() const { return bits_ < nullbits_; }
    // Whether a marker, the data's end or the bound stopped the bits; halt() says where.
    bool gestoppt() const { return marker_; }
    std::size_t halt() const { return pos_; }

    // Where the next bit is in the file.
    BitStelle stelle() const;

  private:
    void nachladen();

    const std::uint8_t* daten_;
    std::size_t grenze_;
    std::size_t pos_ = 0;
    std::uint64_t puffer_ = 0;
    int bits_ = 0;
    // zero bits after a stop, counted in bits_ but no data
    int nullbits_ = 0;
    bool marker_ = false;
};

// Bits of entropy-coded data from von up to bis (von <= bis, no marker between), stuffing not counted.
std::uint64_t bitabstand(const std::uint8_t* daten, BitStelle von, BitStelle bis);
