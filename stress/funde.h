#pragma once
// Failing files kept for later: the JPEG and a text saying which comparison failed and how to rerun it.

#include "fall.h"
#include "vergleiche.h"

#include <QString>
#include <cstdint>
#include <vector>

// Writes ordner/NAME.jpg and ordner/NAME.txt for the file of f; false when the folder or a file fails.
bool fund_behalten(const QString& ordner, const Fall& f, const std::vector<std::uint8_t>& jpeg,
                   const std::vector<Befund>& befunde);

// "Bänder gegen einen Dekoder, 2 Bänder, Stück 65536 Bytes: 1 Zeilen abweichend (8-8)".
std::string befund_text(const Befund& b);
