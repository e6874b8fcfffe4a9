#pragma once
// How much memory the program may really take for a photo.

#include <cstdint>

// The bytes a new allocation may take now without the kernel killing the program; 0 when nothing is known.
std::uint64_t nutzbarer_speicher();
