#pragma once
// One generated file of the stress run: its size, how libjpeg encodes it, what it shows and how its tail is
// damaged, all drawn from one seed; and the fixed first files that showed the band fault.

#include "motiv.h"

#include <cstdint>
#include <string>
#include <vector>

enum class Abtastung { Grau, V444, V422, V440, V420 };
enum class Neustart { Keine, JeZeile, JeMcus };
// Damaged tails: the entropy data cut before the end marker, with or without an end marker appended.
enum class Schaden { Keiner, Abgeschnitten, AbgeschnittenMitEnde };

struct Fall {
    // what reruns the file: "fest1" .. for the fixed files, else the seed in hex
    std::string name;
    // the comparisons' own choices (band counts, piece sizes, canvas) come from this
    std::uint64_t saat = 0;
    int breite = 0;
    int hoehe = 0;
    Abtastung abtastung = Abtastung::V420;
    int qualitaet = 95;
    bool optimiert = false;
    Neustart neustart = Neustart::Keine;
    // restart interval in MCUs (Neustart::JeMcus)
    int neustart_mcus = 0;
    Motiv motiv;
    Schaden schaden = Schaden::Keiner;
    // the cut, in thousandths of the entropy-coded data
    int schnitt_promille = 1000;
};

// The file of seed saat: 1 to 24 megapixels, log-uniform, aspect ratios 1:4 to 4:1, every sampling and
// restart layout, qualities 50 to 100, a few with damaged tails.
Fall fall_ziehen(std::uint64_t saat);

// The five files of muster.py as cjpeg makes them (defaults, quality 95, no optimised tables) that showed
// the band fault in two bands.
std::vector<Fall> feste_faelle();

// "6000x4000 4:2:0 q95 optimiert RST/Zeile, Muster (...), abgeschnitten bei 93,1 % mit FF D9" and the like.
std::string fall_text(const Fall& f);

// The kind of file for counting the band decode's declines: sampling, restart layout, whole or damaged.
std::string fall_art(const Fall& f);

// The restart layout in a word: "ohne RST", "RST/Zeile" or "RST/n".
std::string neustart_art(const Fall& f);
