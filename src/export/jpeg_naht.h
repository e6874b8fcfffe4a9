#pragma once
// Joining baseline JPEG streams of bands of one picture: what the join must know of each band's stream (its
// headers, the bit length of its entropy data, the DC values at its start and end), and a bit writer that
// continues one stream's bits with the next one's.

#include <array>
#include <cstddef>
#include <cstdint>

// Huffman codes of one table: for encoding by symbol, and for decoding the lengths fast.
struct HuffmanTabelle {
    // code and code length of each symbol (length 0: the table has no code for it)
    std::array<std::uint16_t, 256> kode{};
    std::array<std::uint8_t, 256> laenge{};
    // decoding: symbol and code length by the next 10 bits (length 0: a longer code)
    std::array<std::uint8_t, 1024> schnell_symbol{};
    std::array<std::uint8_t, 1024> schnell_laenge{};
    // canonical decoding of longer codes: largest code of each length (-1: none) and first symbol's index
    std::array<std::int32_t, 17> groesster{};
    std::array<std::int32_t, 17> erster{};
    std::array<std::int32_t, 17> erster_index{};
    std::array<std::uint8_t, 256> symbole{};
};

// The headers of a baseline, Huffman-coded, single-scan stream with at most three components, as the
// encoder writes them.
struct StromKopf {
    int breite = 0;
    int hoehe = 0;
    int komponenten = 0;
    // sampling factors and table numbers of each component in the scan
    std::array<int, 3> h{};
    std::array<int, 3> v{};
    std::array<int, 3> dc_nummer{};
    std::array<int, 3> ac_nummer{};
    std::array<HuffmanTabelle, 2> dc{};
    std::array<HuffmanTabelle, 2> ac{};
    // where the frame header's height lies, and where the entropy-coded data starts
    std::size_t hoehe_stelle = 0;
    std::size_t daten_anfang = 0;
    // MCUs across and down
    int mcu_spalten = 0;
    int mcu_zeilen = 0;
};

// Reads the headers up to the scan's; false for anything the encoder's baseline form does not have.
bool strom_kopf_lesen(const std::uint8_t* daten, std::size_t groesse, StromKopf& kopf);

// Removes the zero byte after each 0xFF of entropy-coded data in place; returns the new length, or none
// (SIZE_MAX) when a marker appears in the data.
std::size_t entstopfen(std::uint8_t* daten, std::size_t groesse);

// What the join takes from one band's entropy data after walking all its MCUs.
struct BandLauf {
    // bits of coded data, without the padding at the end
    std::uint64_t bits = 0;
    // each component's first block in the first MCU: its DC value and where its DC code and bits lie
    std::array<int, 3> erster_dc{};
    std::array<std::uint64_t, 3> dc_anfang{};
    std::array<std::uint64_t, 3> dc_ende{};
    // each component's DC value in its last block
    std::array<int, 3> letzter_dc{};
};

// Walks the unstuffed entropy data of kopf's MCUs, reading code lengths and DC differences only; false when
// the data ends early or holds a code the tables lack.
bool band_ablaufen(const StromKopf& kopf, const std::uint8_t* daten, std::size_t groesse, BandLauf& lauf);

// Writes bits into a buffer of known size, stuffing a zero byte after each 0xFF as entropy-coded data needs.
class BitSchreiber {
  public:
    BitSchreiber(std::uint8_t* anfang, std::uint8_t* ende) : ziel_(anfang), ende_(ende) {}
    // the lowest laenge bits of wert (laenge at most 32)
    void schreiben(std::uint32_t wert, int laenge);
    // bits von to bis (exclusive) of unstuffed data
    void kopieren(const std::uint8_t* daten, std::size_t groesse, std::uint64_t von, std::uint64_t bis);
    // DC difference differenz in the category's code of tabelle and its extra bits; false when the table
    // has no code for it
    bool dc_schreiben(const HuffmanTabelle& tabelle, int differenz);
    // fills the last byte with one bits, as the encoder does at the end of its data
    void auffuellen();
    // where the next whole byte goes; false when the buffer was too small
    std::uint8_t* stelle() const { return ziel_; }
    bool gut() const { return gut_; }

  private:
    void leeren();
    std::uint8_t* ziel_;
    std::uint8_t* ende_;
    std::uint64_t puffer_ = 0;
    int belegt_ = 0;
    bool gut_ = true;
};
