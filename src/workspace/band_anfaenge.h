#pragma once
// Where the bands of a band decode start: the plan of their first MCU rows, a window of rows around each
// planned one, and the choice in a window of a row whose stream can be made. Without restart markers a
// band's choice walks on from the band above's; with them it starts at the marker before its row.

#include "jpeg/aufbau.h"
#include "jpeg/lauf.h"
#include "workspace/band_dekodieren.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The MCU rows a band's first row may be chosen from: the planned one and its neighbours, apart from the
// other bands' windows.
struct Fenster {
    int geplant = 0, von = 0, bis = 0;
};

// A band's chosen start.
struct Wahl {
    // the band's first MCU row of its own (its stream starts one row above; band 0: row 0)
    int anfang = 0;
    // the state at the stream's first MCU
    MkuZustand zustand;
    // where the walk or restart search for the next band goes on from, at MCU weiter_mcu: the stream's
    // start, or with restart markers the start of the interval it lies in
    MkuZustand weiter;
    std::int64_t weiter_mcu = 0;
    // with restart markers, when the stream starts inside an interval: its MCUs up to the interval's end,
    // and where that interval's data ends (none when no marker follows)
    int erstes_intervall = 0;
    std::optional<BitStelle> intervall_ende;
};

// First MCU row of each band: bands starting later (after a longer walk, anteil of a decode per row) get
// fewer rows, so all end together. Fewer than two bands: empty.
std::vector<int> zeilen_planen(int mcu_zeilen, int baender, double anteil);

// The windows of the bands' first rows around the planned starts (band 0: row 0).
std::vector<Fenster> fenster_legen(const std::vector<int>& starts, int mcu_zeilen);

// Band 0's start: the scan's first MCU.
Wahl erste_wahl(const JpegAufbau& a);

// The start of a band in window f, found on from vorher, the choice of the band above: the row nearest the
// planned one whose stream starts at a restart marker or whose first DC values the file's DC tables can code
// anew; when there is none, the nearest row (its band's stream adds the categories to its own tables). None
// with grund set to Lauf when the walk or the restart search failed.
std::optional<Wahl> anfang_waehlen(const JpegAufbau& a, const std::uint8_t* daten, std::size_t groesse,
                                   const Fenster& f, const Wahl& vorher, BandAblehnung& grund);
