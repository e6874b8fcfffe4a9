#pragma once
// Huffman tables of a baseline JPEG, built from a DHT segment's counts and values: lookups by the next bits
// for decoding, and each symbol's code for encoding.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Bits looked at at once by the Huffman tables: 13 walks a 24 MP photo fastest (measured against 11, 12, 15
// and 16), and the walk's two lookups to a refill need huff_blick + 15 <= 28.
constexpr int huff_blick = 13;

// One Huffman table of a DHT segment, for decoding and for encoding.
struct HuffTabelle {
    // defined by a DHT segment (and checked as libjpeg checks it)
    bool definiert = false;
    bool dc = false;
    // the segment's counts of codes of each length 1..16
    std::array<std::uint8_t, 16> anzahlen{};
    // by the next huff_blick bits: (code length << 8) | symbol, 0 when the code is longer; empty until
    // huff_nachschlagen_bauen
    std::vector<std::uint16_t> einzeln;
    // by the next huff_blick bits, for AC tables: several symbols at once with their extra bits, see
    // huffman.cpp
    std::vector<std::uint16_t> mehrere;
    // canonical decoding of longer codes: largest code of each length (-1 for none) and the index offset
    std::array<std::int32_t, 18> groesster{};
    std::array<std::int32_t, 17> versatz{};
    std::array<std::uint8_t, 256> werte{};
    // encoding: the code and its length for each symbol, length 0 when the symbol has no code
    std::array<std::uint16_t, 256> code{};
    std::array<std::uint8_t, 256> laenge{};
};

// Builds a table from a DHT segment's 16 counts and its values, with each symbol's code but without the
// decoding lookups, in time of the segment's size; none for a table libjpeg refuses. dc: the symbols must be
// DC categories (0..15).
std::optional<HuffTabelle> huff_tabelle_bauen(const std::uint8_t* anzahlen, const std::uint8_t* werte,
                                              bool dc);

// Fills the decoding lookups of a table built by huff_tabelle_bauen. They take 2^huff_blick entries each, so
// only a table the scan uses gets them: a header may define any number of tables.
void huff_nachschlagen_bauen(HuffTabelle& t);
