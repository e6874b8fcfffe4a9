#pragma once
// Why the band decode leaves files to one decoder: over generated intact files, the reasons at 2 to 8
// bands, as a table.

#include <cstdint>

// Generates anzahl intact files from saat on (damaged ones are skipped, not counted), decodes each in 2 to
// 8 bands, and prints how many declined at each band count and why, split by restart layout.
void ablehnungen_zaehlen(long anzahl, std::uint64_t saat);
