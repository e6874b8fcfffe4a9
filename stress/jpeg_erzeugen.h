#pragma once
// A generated file made by libjpeg's compressor itself, so the code under test never checks its own output.

#include "fall.h"

#include <cstdint>
#include <vector>

// The JPEG of f, its tail damaged as f says; empty when libjpeg fails.
std::vector<std::uint8_t> jpeg_erzeugen(const Fall& f);
