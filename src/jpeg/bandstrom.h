#pragma once
// The stream one band's decompressor reads, made from the file piece by piece while it reads: the headers
// with the band's height, then the entropy-coded data from the band's first MCU on (its first DC codes
// re-emitted where the predictors are not zero, restart markers renumbered from the band's start), then
// whatever follows the data, then end markers for as long as they are asked for.
//
// Every piece checks where it ended: where it was asked to, or at a real marker or the data's end. A piece
// that ended anywhere else marks the stream bad, and the band must not be kept.

#include "jpeg/aufbau.h"
#include "jpeg/bitschreiber.h"
#include "jpeg/lauf.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Whether a copy asked to reach bis ended where a piece may end: at bis, or short of it at a real marker or
// at the data's end. Anything else (a stuffing pair cut, a stop inside the data) means the copy went wrong.
bool stopp_gueltig(const std::uint8_t* daten, std::size_t groesse, const Kopie& k, BitStelle bis);

class BandStrom {
  public:
    // stueck: bytes of the file made into the stream at a time (at least 1)
    BandStrom(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse, std::size_t stueck);

    // The band declares hoehe rows and starts at MCU number mcu, in state z; false on a fault there.
    bool beginnen(int hoehe, const MkuZustand& z, std::int64_t mcu);
    // After beginnen, for a band that starts inside a restart interval: the interval's data ends at ende,
    // its marker follows the padding (as a walk found). The copy stops there and pads as an encoder pads:
    // the file's own padding, shifted by the band's new first codes, could make a whole byte of its own,
    // which a decoder takes for data it did not expect.
    void intervall_ende(BitStelle ende) { intervall_ende_ = ende; }

    // The next bytes of the stream; never none.
    struct Teil {
        const std::uint8_t* bytes;
        std::size_t anzahl;
    };
    Teil naechstes();

    // Whether the stream has reached its end markers: what follows is only more of them.
    bool fertig() const { return stufe_ == Stufe::Ende; }
    // Whether every piece so far ended where it should, and nothing overflowed.
    bool gut() const { return gut_; }
    // Whether the data ends, before the end marker, in a byte of one bits the stream made: the file's
    // padding, shifted by the band's new first codes, and the stream's own can fill a byte of their own,
    // which a decoder that needs none of its bits leaves unread.
    bool einsbyte_am_ende() const { return einsbyte_am_ende_; }
    // Pieces made and checked so far.
    std::int64_t stuecke() const { return stuecke_; }
    // Time the checks of the pieces took, in nanoseconds.
    std::int64_t pruef_ns() const { return pruef_ns_; }

  private:
    enum class Stufe { Kopf, Bits, Rest, Ende };
    std::size_t stueck_ende(std::size_t von) const;
    // The band's own DC tables where its first DC values need categories the file's lack: each such table
    // defined again in the header with them added; false when one has no room.
    bool eigene_tabellen(const std::array<std::uint16_t, 4>& fehlend);
    Teil bits_geben();

    const JpegAufbau& a_;
    const std::uint8_t* daten_;
    std::size_t groesse_;
    std::size_t stueck_;
    std::vector<std::uint8_t> kopf_;
    // the DC tables the band's first DC values are written with, when the file's lack a category
    std::array<HuffTabelle, 4> dc_{};
    std::vector<std::uint8_t> puffer_;
    BitSchreiber schreiber_;
    // whether libjpeg has had the buffer's bytes
    bool uebergeben_ = false;
    Stufe stufe_ = Stufe::Kopf;
    // Bits: where the copy goes on; Rest: the first byte after the data
    BitStelle weiter_;
    // restart markers are renumbered down by this
    int verschiebung_ = 0;
    // where the band's first restart interval ends, when the band starts inside one
    std::optional<BitStelle> intervall_ende_;
    bool gut_ = true;
    bool einsbyte_am_ende_ = false;
    std::int64_t stuecke_ = 0;
    std::int64_t pruef_ns_ = 0;
};
