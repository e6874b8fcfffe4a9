#pragma once
// The markers in and after a JPEG's entropy-coded data: restart markers in their order, the clean end of the
// scan, and the padding before a marker.

#include "jpeg/aufbau.h"
#include "jpeg/bitleser.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Where the data of MCU number mcu starts when it follows a restart marker (mcu a positive multiple of the
// restart interval): right after that marker. Scans from von (a byte in the entropy-coded data before it,
// at MCU number von_mcu, itself 0 or a restart boundary) for the markers between; none when a marker is
// missing, misnumbered or anything else comes first.
std::optional<std::size_t> restart_suchen(const JpegAufbau& aufbau, const std::uint8_t* daten,
                                          std::size_t groesse, std::size_t von, std::int64_t von_mcu,
                                          std::int64_t mcu);

// Whether the first marker after the scan's data, restart markers aside, is the end of the image: then a
// decoder finds nothing after the rows.
bool scan_endet_sauber(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse);

// The byte after the padding that follows the last data bit at ende: ende itself on a byte boundary, else
// the next byte when the rest of ende's byte is one bits, as an encoder pads; none otherwise.
std::optional<std::size_t> nach_fuellbits(const std::uint8_t* daten, std::size_t groesse, BitStelle ende);
