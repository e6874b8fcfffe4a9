#pragma once
// How much memory the program may really take for a photo.

#include "platform/speicher_angaben.h"

#include <cstdint>
#include <optional>

// The bytes a new allocation may take now without the kernel killing the program or refusing it: the
// smallest of the memory available now, the room left in the memory cgroup and its parents, and what the
// address-space and data limits leave. The machine's total memory when none of them says anything; 0 when
// not even that is known.
std::uint64_t nutzbarer_speicher();

// Room left in a memory cgroup: its limit minus its use, the smallest over the group and its parents up to
// the mount point; none when no level sets a limit or the files are missing.
std::optional<std::uint64_t> gruppe_frei(const Speichergruppe& gruppe);
