/*
 * Draws generated JPEGs until enough intact ones are found and decodes each at every band count,
 * only to learn which counts are declined and why. Each decline is printed at once and added to a
 * tally by restart layout and reason, which is printed as a table at the end. One pixel buffer and
 * one tally serve the whole run; the decoded pixels are not compared with anything.
 */
#include "ablehnungen.h"

#include "fall.h"
#include "jpeg_erzeugen.h"
#include "workspace/band_dekodieren.h"
#include "zufall.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int wenigste = 2, meiste = 8;
// Both ends count: 8 - 2 + 1 = 7 columns, with band count n in column n - wenigste.
constexpr std::size_t spalten = meiste - wenigste + 1;

// The pixels in a buffer reused from file to file; nothing else is kept.
class Puffer final : public BandZiel {
  public:
    std::uint8_t* anlegen(int breite, int hoehe, int kanaele) override {
        // Shrinking keeps the capacity, so a smaller file after a larger one needs no new memory.
        pixel.resize(static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe) *
                     static_cast<std::size_t>(kanaele));
        return pixel.data();
    }
    void zeilen_fertig(int) override {}
    void bandzeilen(int, int, int&) override {}

    std::vector<std::uint8_t> pixel;
};

// Declines by kind of restart layout and reason, one count per band count; files per kind.
struct Zaehlung {
    std::map<std::string, std::map<std::string, std::array<long, spalten>>> gruende;
    std::map<std::string, long> dateien;
};

void datei_zaehlen(const Fall& f, const std::vector<std::uint8_t>& jpeg, Puffer& ziel, Zaehlung& z) {
    const std::string art = neustart_art(f);
    // Counted before any decode, so a kind without a single decline still gets its total row.
    ++z.dateien[art];
    for (int n = wenigste; n <= meiste; ++n) {
        // Made anew for each band count, so no reason carries over from the one before.
        BandBericht bericht;
        std::vector<int> grenzen;
        if (baender_dekodieren(jpeg.data(), jpeg.size(), BandEinteilung{n, BandEinteilung{}.stueck, &bericht},
                               ziel, grenzen))
            continue;
        auto& zeile = z.gruende[art][ablehnung_text(bericht.grund)];
        ++zeile[static_cast<std::size_t>(n - wenigste)];
        std::printf("  %s (%s): %d Bänder abgelehnt: %s\n", f.name.c_str(), fall_text(f).c_str(), n,
                    ablehnung_text(bericht.grund));
    }
}

void tabelle_drucken(const Zaehlung& z) {
    std::printf("\n| Art | Grund |");
    for (int n = wenigste; n <= meiste; ++n)
        std::printf(" %d |", n);
    std::printf("\n|---|---|");
    for (int n = wenigste; n <= meiste; ++n)
        std::printf("---|");
    std::printf("\n");
    for (const auto& [art, dateien] : z.dateien) {
        std::array<long, spalten> summe{};
        const auto g = z.gruende.find(art);
        // A kind that was never declined has no entry here; its sums stay 0.
        if (g != z.gruende.end())
            for (const auto& [grund, zahlen] : g->second) {
                std::printf("| %s | %s |", art.c_str(), grund.c_str());
                for (std::size_t i = 0; i < spalten; ++i) {
                    summe[i] += zahlen[i];
                    std::printf(" %ld |", zahlen[i]);
                }
                std::printf("\n");
            }
        std::printf("| %s (%ld Dateien) | abgelehnt gesamt |", art.c_str(), dateien);
        // A file adds at most one decline per column, so 3 declines among 40 files print as 7.5 %.
        for (std::size_t i = 0; i < spalten; ++i)
            std::printf(" %.1f %% |", 100.0 * static_cast<double>(summe[i]) / static_cast<double>(dateien));
        std::printf("\n");
    }
}

} // namespace

void ablehnungen_zaehlen(long anzahl, std::uint64_t saat) {
    Zaehlung z;
    Puffer ziel;
    long gezaehlt = 0;
    // i moves on with every seed, gezaehlt only with a decoded file, so skipped files are replaced
    // by later seeds.
    for (std::uint64_t i = 0; gezaehlt < anzahl; ++i) {
        const Fall f = fall_ziehen(mischen(saat + i));
        if (f.schaden != Schaden::Keiner) continue;
        const std::vector<std::uint8_t> jpeg = jpeg_erzeugen(f);
        if (jpeg.empty()) continue;
        datei_zaehlen(f, jpeg, ziel, z);
        ++gezaehlt;
        std::fflush(stdout);
    }
    tabelle_drucken(z);
}
