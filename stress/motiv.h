#pragma once
// What a generated picture shows, computed pixel by pixel from a seed: noise, gradients, sharp edges, flat
// areas, the diagonal pattern with noise that showed the band fault first, and tiles mixing them all.

#include <cstdint>
#include <string>

enum class Inhalt { Rauschen, Verlauf, Kanten, Flach, Muster, Mischung };

struct Motiv {
    Inhalt art = Inhalt::Muster;
    std::uint64_t saat = 0;
    // noise amplitude (Rauschen 1..128, Verlauf's grain, Muster's amp of 256)
    int amplitude = 16;
    // stripe period or block size (Kanten), block size (Flach), tile size (Mischung)
    int groesse = 64;
};

// The RGB row y of a picture breite pixels wide (3 * breite bytes).
void motiv_zeile(const Motiv& m, int breite, int y, std::uint8_t* rgb);

// "Muster (Saat 5, Amplitude 16)" and the like.
std::string motiv_text(const Motiv& m);
