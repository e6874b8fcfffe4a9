#pragma once
// Reading the kernel's memory figures: text in, number out, no file access.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A field "Name:   1234 kB" of /proc/meminfo or /proc/self/status, in bytes; none when it is missing or not
// a number.
std::optional<std::uint64_t> kb_feld(std::string_view text, std::string_view name);

// A cgroup limit file (memory.max, memory.limit_in_bytes): the bound in bytes; none for "max", for the
// huge number cgroup v1 writes for no limit, and for anything that is not a number.
std::optional<std::uint64_t> gruppen_grenze(std::string_view text);

// A cgroup usage file (memory.current, memory.usage_in_bytes) in bytes; none when it is not a number.
std::optional<std::uint64_t> gruppen_belegung(std::string_view text);

// Where one memory cgroup of this process lives in the file system.
struct Speichergruppe {
    std::string verzeichnis; // the process's own group
    std::string wurzel;      // the mount point: limits above it are not visible
    bool v2 = false;         // memory.max/memory.current instead of the v1 files
};

// The memory cgroups of the process, from /proc/self/cgroup and /proc/self/mountinfo: the v1 hierarchy with
// the memory controller and the unified v2 hierarchy, each where it is mounted.
std::vector<Speichergruppe> speichergruppen(std::string_view cgroup, std::string_view mountinfo);
