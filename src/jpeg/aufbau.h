#pragma once
// The header of a baseline JPEG up to its scan: frame, Huffman tables, restart interval, the scan's
// components and the MCU geometry. Everything here refuses what it does not know: a refusal means "not for
// bands", never a verdict on the file, which then goes to one libjpeg decoder. No byte past a segment or past
// the data is ever read.

#include "jpeg/huffman.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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

// Where the header of the JPEG whose first groesse bytes are daten ends, by the segments' lengths alone: the
// offset right after its SOS segment; 0 when those bytes do not reach that far; none when they are no JPEG
// header. Lets a caller read a file's header before it reads the whole file.
std::optional<std::size_t> kopf_ende(const std::uint8_t* daten, std::size_t groesse);

// Sets the frame height in kopf, the header's bytes from the file's start, to hoehe (at most 65535).
void hoehe_setzen(const JpegAufbau& aufbau, std::uint8_t* kopf, int hoehe);

// The band's header: the file's bytes up to its entropy-coded data, with the frame height set to hoehe.
std::vector<std::uint8_t> band_kopf(const JpegAufbau& aufbau, const std::uint8_t* daten, int hoehe);
