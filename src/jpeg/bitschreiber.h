#pragma once
// Writing entropy-coded bits into a buffer with a zero byte stuffed after each 0xFF: codes, and runs of bits
// copied from a file (their stuffing taken out and redone where the bits now fall; on a byte boundary the
// file's bytes are taken as they are).

#include "jpeg/bitleser.h"
#include "jpeg/huffman.h"

#include <cstddef>
#include <cstdint>

// How a copy ended: at the place asked for, or earlier at ende (a marker, the data's end, or a stuffing pair
// cut by the place asked for).
struct Kopie {
    BitStelle ende;
    bool vollstaendig = false;
};

// Bits into a buffer of known size; up to 63 bits wait in the writer until they make whole bytes.
class BitSchreiber {
  public:
    BitSchreiber() = default;
    BitSchreiber(std::uint8_t* anfang, std::uint8_t* ende) : ziel_(anfang), ende_(ende) {}

    // Goes on into another buffer; the bits waiting stay.
    void ziel(std::uint8_t* anfang, std::uint8_t* ende) {
        ziel_ = anfang;
        ende_ = ende;
    }
    // The lowest laenge bits of wert (laenge at most 32), top first.
    void schreiben(std::uint32_t wert, int laenge);
    // The DC code of differenz in table t; false when its category has no code there (nothing written).
    bool dc(const HuffTabelle& t, int differenz);
    // The entropy-coded bits of daten (groesse bytes in all) from von up to bis. Stops early at a marker, at
    // the data's end, or where bis cuts a stuffing pair.
    Kopie kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von, BitStelle bis);
    // Pads with one bits to a byte boundary, as an encoder does before a marker, and writes every bit out;
    // returns how many bits it added (0 to 7).
    int mit_einsen_auffuellen();
    // Where the next whole byte goes.
    std::uint8_t* stelle() const { return ziel_; }
    // Bytes left in the buffer from there.
    std::size_t platz() const { return static_cast<std::size_t>(ende_ - ziel_); }
    // False once the buffer was too small.
    bool gut() const { return gut_; }

  private:
    void leeren();
    void bytes_leeren();
    std::size_t ausgerichtet_kopieren(const std::uint8_t* daten, std::size_t von, std::size_t bis);
    Kopie bitweise_kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von, BitStelle bis);
    BitStelle kopfbyte_kopieren(const std::uint8_t* daten, BitStelle von, std::size_t bis);
    std::size_t wortweise_kopieren(const std::uint8_t* daten, std::size_t von, std::size_t bis);
    Kopie lesend_kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von, BitStelle bis);

    std::uint8_t* ziel_ = nullptr;
    std::uint8_t* ende_ = nullptr;
    std::uint64_t puffer_ = 0;
    int belegt_ = 0;
    bool gut_ = true;
};
