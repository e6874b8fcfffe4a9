#include "workspace/band_anfaenge.h"

#include "jpeg/marker.h"

#include <algorithm>
#include <cmath>

namespace {

// How many MCU rows a band's first row may move from the planned one, to find a row whose first DC values the
// DC tables can code (optimised tables lack the categories the file never used).
constexpr int spiel = 3;

// The rows band k may start at, nearest the planned one first; with restart markers first those whose
// stream starts at a marker, which need neither a walk nor new DC codes.
std::vector<int> kandidaten(const JpegAufbau& a, const Fenster& f) {
    std::vector<int> zeilen;
    for (int d = 0; d <= spiel; ++d)
        for (const int zeile : {f.geplant - d, f.geplant + d})
            if (zeile >= f.von && zeile <= f.bis &&
                std::find(zeilen.begin(), zeilen.end(), zeile) == zeilen.end())
                zeilen.push_back(zeile);
    if (a.restart > 0)
        std::stable_partition(zeilen.begin(), zeilen.end(), [&](int zeile) {
            return static_cast<std::int64_t>(zeile - 1) * a.mcus_pro_zeile % a.restart == 0;
        });
    return zeilen;
}

// What the choice of one band's start reads.
struct Quelle {
    const JpegAufbau& a;
    const std::uint8_t* daten;
    std::size_t groesse;
};

// A start without restart markers: walked on from the band above's, row by row through the window, the first
// candidate whose first DC values the file's tables can code anew (or, unless nur_kodierbare, the first).
std::optional<Wahl> waehlen_ohne_restart(const Quelle& q, const Fenster& f, const Wahl& vorher,
                                         bool nur_kodierbare, BandAblehnung& grund) {
    const JpegAufbau& a = q.a;
    const std::int64_t zeile_mcus = a.mcus_pro_zeile;
    grund = BandAblehnung::Lauf;
    EntropieLauf lauf(a, q.daten, q.groesse, vorher.weiter, vorher.weiter_mcu);
    if (!lauf.mcus((f.von - 1) * zeile_mcus - vorher.weiter_mcu)) return std::nullopt;
    // the states at the stream rows f.von - 1 on, as far as walked
    std::vector<MkuZustand> zustaende;
    for (const int zeile : kandidaten(a, f)) {
        const auto i = static_cast<std::size_t>(zeile - f.von);
        while (zustaende.size() <= i) {
            if (!zustaende.empty() && !lauf.mcus(zeile_mcus)) return std::nullopt;
            zustaende.push_back(lauf.zustand());
        }
        const std::int64_t mcu = (zeile - 1) * zeile_mcus;
        if (!nur_kodierbare || anfang_kodierbar(a, q.daten, q.groesse, zustaende[i], mcu))
            return Wahl{zeile, zustaende[i], zustaende[i], mcu, 0, std::nullopt};
    }
    grund = BandAblehnung::Anfangscode;
    return std::nullopt;
}

// The restart interval starting at MCU anker: where its data starts, searched on from the interval vorher
// lies in.
std::optional<MkuZustand> intervall_anfang(const Quelle& q, const Wahl& vorher, std::int64_t anker) {
    if (anker == vorher.weiter_mcu) return vorher.weiter;
    const auto p =
        restart_suchen(q.a, q.daten, q.groesse, vorher.weiter.stelle.byte, vorher.weiter_mcu, anker);
    if (!p) return std::nullopt;
    return MkuZustand{BitStelle{*p, 0}, {}};
}

// A start with restart markers: from the marker before a candidate row, the walk through less than an
// interval to the row's first MCU (the marker set the predictors to 0), and on to the interval's end, where
// the walk checks the marker. Rows whose stream starts at a marker come first; then, as without markers, the
// first codable one (or, unless nur_kodierbare, the first).
std::optional<Wahl> waehlen_mit_restart(const Quelle& q, const Fenster& f, const Wahl& vorher,
                                        bool nur_kodierbare, BandAblehnung& grund) {
    const JpegAufbau& a = q.a;
    const std::int64_t alle = static_cast<std::int64_t>(a.mcus_pro_zeile) * a.mcu_zeilen;
    grund = BandAblehnung::Lauf;
    for (const int zeile : kandidaten(a, f)) {
        const std::int64_t mcu = static_cast<std::int64_t>(zeile - 1) * a.mcus_pro_zeile;
        const std::int64_t anker = mcu / a.restart * a.restart;
        const std::optional<MkuZustand> am_anker = intervall_anfang(q, vorher, anker);
        if (!am_anker) return std::nullopt;
        if (mcu == anker) return Wahl{zeile, *am_anker, *am_anker, anker, 0, std::nullopt};
        EntropieLauf lauf(a, q.daten, q.groesse, *am_anker, anker);
        if (!lauf.mcus(mcu - anker)) return std::nullopt;
        const MkuZustand z = lauf.zustand();
        if (nur_kodierbare && !anfang_kodierbar(a, q.daten, q.groesse, z, mcu)) continue;
        Wahl w{zeile, z, *am_anker, anker, static_cast<int>(anker + a.restart - mcu), std::nullopt};
        if (anker + a.restart < alle) {
            if (!lauf.mcus(anker + a.restart - mcu)) return std::nullopt;
            w.intervall_ende = lauf.stelle();
            lauf.zustand();
            if (lauf.gestoppt()) return std::nullopt;
        }
        return w;
    }
    grund = BandAblehnung::Anfangscode;
    return std::nullopt;
}

} // namespace

std::vector<int> zeilen_planen(int mcu_zeilen, int baender, double anteil) {
    baender = std::min(baender, mcu_zeilen / 2);
    if (baender < 2) return {};
    // band k starts at t * c_k MCU rows, with c_(k+1) = 1 + (1 - anteil) c_k
    std::vector<double> c(static_cast<std::size_t>(baender) + 1, 0.0);
    for (std::size_t k = 1; k < c.size(); ++k)
        c[k] = 1.0 + (1.0 - anteil) * c[k - 1];
    const double t = mcu_zeilen / c.back();
    std::vector<int> starts{0};
    for (int k = 1; k < baender; ++k) {
        const double wunsch = t * c[static_cast<std::size_t>(k)] - 1.0;
        const int s = static_cast<int>(std::lround(wunsch));
        if (s < 1 || s + 1 <= starts.back() || s + 1 > mcu_zeilen - 1) continue;
        starts.push_back(s + 1);
    }
    if (starts.size() < 2) return {};
    return starts;
}

std::vector<Fenster> fenster_legen(const std::vector<int>& starts, int mcu_zeilen) {
    std::vector<Fenster> f(starts.size());
    for (std::size_t k = 1; k < starts.size(); ++k)
        f[k] =
            Fenster{starts[k], std::max(starts[k] - spiel, 1), std::min(starts[k] + spiel, mcu_zeilen - 1)};
    for (std::size_t k = 2; k < starts.size(); ++k)
        if (f[k - 1].bis >= f[k].von) {
            const int mitte = (starts[k - 1] + starts[k]) / 2;
            f[k - 1].bis = std::min(f[k - 1].bis, mitte);
            f[k].von = std::max(f[k].von, mitte + 1);
        }
    return f;
}

Wahl erste_wahl(const JpegAufbau& a) {
    const MkuZustand anfang{BitStelle{a.scan_anfang, 0}, {}};
    return Wahl{0, anfang, anfang, 0, 0, std::nullopt};
}

std::optional<Wahl> anfang_waehlen(const JpegAufbau& a, const std::uint8_t* daten, std::size_t groesse,
                                   const Fenster& f, const Wahl& vorher, BandAblehnung& grund) {
    const Quelle q{a, daten, groesse};
    // a row the file's tables can code first: its band's header stays the file's; else the nearest row, its
    // band's header with the missing categories added to its DC tables
    for (const bool nur_kodierbare : {true, false}) {
        std::optional<Wahl> w = a.restart > 0 ? waehlen_mit_restart(q, f, vorher, nur_kodierbare, grund)
                                              : waehlen_ohne_restart(q, f, vorher, nur_kodierbare, grund);
        if (w || grund != BandAblehnung::Anfangscode) return w;
    }
    return std::nullopt;
}
