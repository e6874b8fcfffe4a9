#pragma once
// A band's own DC tables: where a band's first DC value, written anew as an absolute value, has a category
// the file's optimised table lacks, the band's header defines that table again with the category added after
// all of its codes. Canonical codes are handed out by length, then in the order of the list, so every code of
// the file keeps its bits and the file's data decodes as before.

#include "jpeg/huffman.h"

#include <cstdint>
#include <optional>
#include <vector>

struct DcErgaenzung {
    // the table with the codes added, for writing the band's first DC values
    HuffTabelle tabelle;
    // its DHT segment, marker included
    std::vector<std::uint8_t> segment;
};

// The DC table t of slot (0..3) with the categories in kategorien (a bit mask, not in t) added, all at the
// shortest length from t's longest on where libjpeg takes the codes (it leaves the all-ones code free); none
// when no length up to 16 has room.
std::optional<DcErgaenzung> dc_ergaenzen(const HuffTabelle& t, int slot, std::uint16_t kategorien);

// Puts segment before the SOS segment that ends kopf (a header up to the entropy-coded data, its scan over
// komponenten components); false when kopf does not end in one.
bool vor_scan_einfuegen(std::vector<std::uint8_t>& kopf, int komponenten,
                        const std::vector<std::uint8_t>& segment);
