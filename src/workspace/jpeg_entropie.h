#pragma once
// The entropy-coded data of a baseline JPEG without decoding it: the header up to the scan, Huffman tables,
// a fast walk over the MCUs that reads only code lengths and DC differences, and a bit writer that re-emits
// DC codes and copies runs of bits with the byte stuffing redone. The band decode finds its band starts with
// it; the band encode joins band streams with it.
//
// Positions are in the file's bytes (stuffing bytes included), so a run of bits can be copied straight from
// the file. Everything here refuses what it does not know: a refusal means "not for bands", never a verdict
// on the file, which then goes to one libjpeg decoder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Bits looked at at once by the Huffman tables: 14 takes the most symbols per lookup while the tables still
// sit in the second-level cache (measured against 9, 11, 13 and 15 on a 24 MP photo).
constexpr int huff_blick = 14;

// One Huffman table of a DHT segment, for decoding and for encoding.
struct HuffTabelle {
    // by the next huff_blick bits: (code length << 8) | symbol, 0 when the code is longer
    std::vector<std::uint16_t> einzeln;
    // by the next huff_blick bits, for AC tables: several symbols at once, see jpeg_entropie.cpp; 0 for none
    std::vector<std::uint16_t> mehrere;
    // canonical decoding of longer codes: largest code of each length (-1 for none) and the index offset
    std::array<std::int32_t, 18> groesster{};
    std::array<std::int32_t, 17> versatz{};
    std::array<std::uint8_t, 256> werte{};
    // encoding: the code and its length for each symbol, length 0 when the symbol has no code
    std::array<std::uint16_t, 256> code{};
    std::array<std::uint8_t, 256> laenge{};
};

// A bit in the file: the byte and how many of its bits (from the top) come before it.
struct BitStelle {
    std::size_t byte = 0;
    int bit = 0;
    friend bool operator==(const BitStelle&, const BitStelle&) = default;
};

// One component of the scan, in the scan's order.
struct ScanKomponente {
    // index in the frame (0 .. komponenten-1), sampling factors and quantisation table
    int index = 0;
    int h = 1, v = 1;
    // blocks of this component in one MCU
    int bloecke = 1;
    int dc = 0, ac = 0;
};

// What the walk and the band streams need of a baseline, Huffman-coded, single-scan JPEG.
struct JpegAufbau {
    int breite = 0, hoehe = 0;
    int komponenten = 0;
    // in scan order; every component of the frame is in the one scan
    std::array<ScanKomponente, 4> scan{};
    int mcu_breite = 8, mcu_hoehe = 8;
    int mcus_pro_zeile = 0, mcu_zeilen = 0;
    // MCUs per restart interval, 0 for none
    int restart = 0;
    // offset of the frame height's two bytes in the SOF segment
    std::size_t hoehe_stelle = 0;
    // offset of the first byte of entropy-coded data, right after the SOS segment
    std::size_t scan_anfang = 0;
    std::array<HuffTabelle, 4> dc_tabellen{};
    std::array<HuffTabelle, 4> ac_tabellen{};
};

// The header of the JPEG in daten up to its SOS segment, when it is 8-bit baseline Huffman (SOF0 or SOF1)
// with 1 or 3 components, one interleaved scan over all of them, sane tables, and no marker the walk does not
// know; none otherwise. A single component must have sampling 1 x 1.
std::optional<JpegAufbau> aufbau_lesen(const std::uint8_t* daten, std::size_t groesse);

// Builds a table from a DHT segment's 16 counts and its values; none for a table libjpeg refuses. dc: the
// symbols must be DC categories (0..15).
std::optional<HuffTabelle> huff_tabelle_bauen(const std::uint8_t* anzahlen, const std::uint8_t* werte,
                                              bool dc);

// Where an MCU starts and the DC predictor of each component there (in scan order).
struct MkuZustand {
    BitStelle stelle;
    std::array<std::int64_t, 4> praediktor{};
};

// The first block's DC code of one scan component in an MCU: where it starts, its length with the extra
// bits, and the difference it codes.
struct DcCode {
    BitStelle anfang;
    BitStelle ende;
    int laenge = 0;
    int differenz = 0;
};

// A walk over the MCUs of the scan, reading code lengths and DC differences only. Handles byte stuffing,
// restart markers (their numbers, byte alignment, predictor reset) and the end of the data; every fault
// (a code not in the table, a marker or the file's end before the last MCU, a wrong restart marker) stops it
// for good.
class EntropieLauf {
  public:
    // At the first MCU of the scan. daten must outlive the walk.
    EntropieLauf(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse);
    // At MCU number mcu, in the state z recorded there (stelle after any restart marker before it).
    EntropieLauf(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                 const MkuZustand& z, std::int64_t mcu);

    // Walks n MCUs; false on a fault (then the walk stays stopped).
    bool mcus(std::int64_t n);
    // Walks one MCU and says where the first block of each scan component has its DC code.
    bool mcu_mit_dc(std::array<DcCode, 4>& dc);
    // After the last MCU: true when only padding bits, restart markers and the end marker follow.
    bool ende_pruefen();

    // The state before the next MCU: after the restart marker if one is due there.
    MkuZustand zustand();
    std::int64_t mcu() const { return mcu_; }
    bool gestoppt() const { return gestoppt_; }

  private:
    bool restart_faellig() const;
    bool restart_lesen();
    bool vor_mcu();
    template <bool mit_dc> bool mcu_lesen(std::array<DcCode, 4>* dc);
    BitStelle stelle() const;
    void laden(BitStelle s);
    void auffuellen();
    int symbol(const HuffTabelle& t);

    const JpegAufbau& a_;
    const std::uint8_t* daten_;
    std::size_t groesse_;
    std::size_t pos_ = 0;
    std::uint64_t puffer_ = 0;
    int bits_ = 0;
    // zero bits after a marker or the file's end, counted in bits_ but no data
    int nullbits_ = 0;
    bool marker_ = false;
    bool gestoppt_ = false;
    std::int64_t mcu_ = 0;
    // the MCU whose restart marker is read already
    std::int64_t restart_vor_ = 0;
    std::array<std::int64_t, 4> praediktor_{};
};

// Bits written with 0xFF stuffing, into a growing byte vector.
class BitSchreiber {
  public:
    // The anzahl (0..24) low bits of wert, top first.
    void bits(std::uint32_t wert, int anzahl);
    // The DC code of differenz in table t; false when its category has no code there (nothing written).
    bool dc(const HuffTabelle& t, int differenz);
    // The entropy-coded bits of daten from von up to bis (destuffed, then stuffed again as written). Stops
    // early at a marker; returns where it stopped (bis, or the marker's 0xFF byte with bit 0).
    BitStelle kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von, BitStelle bis);
    // Pads with 1 bits to a byte boundary, as an encoder does before a marker.
    void auffuellen();
    // The bytes written completely so far; a partial byte stays back until more bits or auffuellen.
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    // Bits written so far, stuffing bytes not counted.
    std::uint64_t bitlaenge() const { return bitzahl_; }

  private:
    void byte_aus(std::uint8_t b);
    std::vector<std::uint8_t> bytes_;
    std::uint64_t rest_ = 0;
    int restbits_ = 0;
    std::uint64_t bitzahl_ = 0;
};

// Bits of entropy-coded data from von up to bis (von <= bis), stuffing bytes not counted.
std::uint64_t bitabstand(const std::uint8_t* daten, BitStelle von, BitStelle bis);

// The band's header: the file's bytes up to its entropy-coded data, with the frame height set to hoehe.
std::vector<std::uint8_t> band_kopf(const JpegAufbau& aufbau, const std::uint8_t* daten, int hoehe);

// Starts a band's entropy data in w at MCU number mcu (state z from a walk): the first MCU with each
// component's first DC code re-emitted so that a predictor of 0 gives the same value. weiter: where copying
// from daten goes on. False on a fault or a difference that has no code.
bool band_anfang(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                 const MkuZustand& z, std::int64_t mcu, BitSchreiber& w, BitStelle& weiter);

// Where the data of MCU number mcu starts when it follows a restart marker (mcu a positive multiple of the
// restart interval): right after that marker. Scans from von (a byte in the entropy-coded data before it,
// at MCU number von_mcu, itself 0 or a restart boundary) for the markers between; none when a marker is
// missing, misnumbered or anything else comes first.
std::optional<std::size_t> restart_suchen(const JpegAufbau& aufbau, const std::uint8_t* daten,
                                          std::size_t groesse, std::size_t von, std::int64_t von_mcu,
                                          std::int64_t mcu);
