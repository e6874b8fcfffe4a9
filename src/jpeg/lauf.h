#pragma once
// The walk over the MCUs of a baseline JPEG's scan without decoding it: it reads code lengths and DC
// differences only, and says where each MCU starts and with which DC predictors. The band decode finds its
// band starts with it; the band encode finds where a band's own bits start and end.

#include "jpeg/aufbau.h"
#include "jpeg/bitleser.h"
#include "jpeg/bitschreiber.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Where an MCU starts and the DC predictor of each component there (in scan order).
struct MkuZustand {
    BitStelle stelle;
    std::array<std::int64_t, 4> praediktor{};
};

// The first block's DC code of one scan component in an MCU: where it starts, where it ends with its extra
// bits, and the difference it codes.
struct DcCode {
    BitStelle anfang;
    BitStelle ende;
    int differenz = 0;
};

// A walk over the MCUs of the scan. Handles byte stuffing, restart markers (their numbers, byte alignment,
// predictor reset) and the end of the data; every fault (a code not in the table, a marker or the data's end
// before the last MCU, a wrong restart marker) stops it for good.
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

    // The state before the next MCU: after the restart marker if one is due there.
    MkuZustand zustand();
    // Where the walk stands: right after the last MCU walked, before a restart marker due there.
    BitStelle stelle() const { return l_.stelle(); }
    std::int64_t mcu() const { return mcu_; }
    bool gestoppt() const { return gestoppt_; }

  private:
    bool restart_faellig() const;
    bool restart_lesen();
    // The walk's bit reader is l_; the MCU loop works on a copy l held in registers, hands it back to l_ for
    // what is rare (a restart marker, a refill near 0xFF) and takes it again.
    bool vor_mcu(BitLeser& l);
    template <bool mit_dc> bool mcu_lesen(BitLeser& l, std::size_t& frei, std::array<DcCode, 4>* dc);
    bool ac_lesen(BitLeser& l, std::size_t& frei, const HuffTabelle& ta);
    void fuellen(BitLeser& l, std::size_t& frei);
    void laden(BitStelle s);

    const JpegAufbau& a_;
    const std::uint8_t* daten_;
    std::size_t groesse_;
    BitLeser l_;
    bool gestoppt_ = false;
    std::int64_t mcu_ = 0;
    // the MCU whose restart marker is read already
    std::int64_t restart_vor_ = 0;
    std::array<std::int64_t, 4> praediktor_{};
    // up to this byte the data ahead holds no 0xFF, as far as known (0: not known)
    std::size_t frei_ = 0;
};

// Starts a band's entropy data in w at MCU number mcu (state z from a walk): the first MCU with each
// component's first DC code re-emitted so that a predictor of 0 gives the same value, in the DC tables dc
// (the file's, or the band's own with categories added). weiter: where copying from daten goes on. False on
// a fault, a copy that stopped short, or a difference that has no code.
bool band_anfang(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                 const MkuZustand& z, std::int64_t mcu, BitSchreiber& w, BitStelle& weiter);
bool band_anfang(const JpegAufbau& aufbau, const std::array<HuffTabelle, 4>& dc, const std::uint8_t* daten,
                 std::size_t groesse, const MkuZustand& z, std::int64_t mcu, BitSchreiber& w,
                 BitStelle& weiter);

// The DC categories band_anfang would write at MCU number mcu in state z that the DC tables lack (an
// optimised table lacks those its file never used), as a bit mask per table slot: each component's first DC
// value there, made absolute, needs the category of its magnitude. All 0 when every predictor is 0: the
// codes are then copied as they are. None when the MCU is not there to read, or a value is out of range.
std::optional<std::array<std::uint16_t, 4>> fehlende_kategorien(const JpegAufbau& aufbau,
                                                                const std::uint8_t* daten,
                                                                std::size_t groesse, const MkuZustand& z,
                                                                std::int64_t mcu);
// Whether band_anfang can start a band there with the file's own DC tables.
bool anfang_kodierbar(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                      const MkuZustand& z, std::int64_t mcu);
