#pragma once
// Writing joined entropy-coded data into a buffer of known size: runs of bits copied from band streams, their
// stuffing removed and redone where the bits now fall, 32 bits at a time where no 0xFF is near.

#include "workspace/jpeg_entropie.h"

#include <cstddef>
#include <cstdint>

// Bits into a buffer of known size, with a zero byte stuffed after each 0xFF.
class NahtSchreiber {
  public:
    NahtSchreiber(std::uint8_t* anfang, std::uint8_t* ende) : ziel_(anfang), ende_(ende) {}
    // the lowest laenge bits of wert (laenge at most 32)
    void schreiben(std::uint32_t wert, int laenge);
    // the entropy-coded bits of daten from von up to bis; false at a marker in between
    bool kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von, BitStelle bis);
    // fills the last byte with one bits, as the encoder does at the end of its data
    void auffuellen();
    // where the next whole byte goes
    std::uint8_t* stelle() const { return ziel_; }
    // false when the buffer was too small
    bool gut() const { return gut_; }

  private:
    void leeren();
    std::uint8_t* ziel_;
    std::uint8_t* ende_;
    std::uint64_t puffer_ = 0;
    int belegt_ = 0;
    bool gut_ = true;
};
