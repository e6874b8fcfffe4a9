#pragma once
// The file's bytes for the band decode, read only when they fit: the header is read first and checked as a
// JPEG for bands, and the file, the photo with its display copy and the bands' own memory must fit the
// intake's bound together. Anything else is left to one decoder reading from disk.

#include "workspace/band_dekodieren.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct BandDatei {
    // the whole file (groesse bytes); null when the bands are not the way
    std::shared_ptr<std::uint8_t> bytes;
    std::size_t groesse = 0;
    // its header, read before the file, whenever bytes holds the file
    std::optional<JpegAufbau> aufbau;
    // what the band decode holds beside the photo and its copy: the file and the bands' memory
    std::uint64_t neben = 0;
};

// Called once the header is read and the bands fit, before the file's bytes are: a's photo and neben, the
// bytes the bands will hold beside it.
using VorDemLesen = std::function<void(const JpegAufbau& a, std::uint64_t neben)>;

// The JPEG at pfad for a band decode in e.baender bands on a canvas of cw x ch (at device pixel ratio
// verhaeltnis), within grenze bytes.
BandDatei band_datei_laden(const std::string& pfad, int cw, int ch, std::uint64_t grenze, BandEinteilung e,
                           double verhaeltnis = 1.0, const VorDemLesen& vor_dem_lesen = {});

// The header of the JPEG whose first bytes read returns, read in growing steps up to hoechstens bytes; none
// when it is no JPEG for bands or larger than that. read(n) gives the file's first n bytes (fewer at its
// end). gelesen, when given, keeps the bytes read.
template <class Lesen>
std::optional<JpegAufbau> kopf_lesen(Lesen lesen, std::size_t hoechstens,
                                     std::vector<std::uint8_t>* gelesen = nullptr) {
    std::size_t n = 4096;
    for (;;) {
        std::vector<std::uint8_t> kopf = lesen(n);
        const std::optional<std::size_t> ende = kopf_ende(kopf.data(), kopf.size());
        if (!ende) return std::nullopt;
        if (*ende != 0 && *ende <= kopf.size()) {
            std::optional<JpegAufbau> a = aufbau_lesen(kopf.data(), *ende);
            if (gelesen) *gelesen = std::move(kopf);
            return a;
        }
        // the file ends before its header does
        if (kopf.size() < n) return std::nullopt;
        const std::size_t weiter = *ende != 0 ? *ende : 4 * n;
        if (weiter > hoechstens) return std::nullopt;
        n = weiter;
    }
}
