#include "platform/speicher_angaben.h"

#include <charconv>

namespace {

// The text without the blanks and line ends around it.
std::string_view getrimmt(std::string_view text) {
    const auto anfang = text.find_first_not_of(" \t\n");
    if (anfang == std::string_view::npos) return {};
    const auto ende = text.find_last_not_of(" \t\n");
    return text.substr(anfang, ende - anfang + 1);
}

// A whole text of decimal digits as a number; none for anything else, an overflow included.
std::optional<std::uint64_t> zahl(std::string_view text) {
    std::uint64_t wert = 0;
    const char* ende = text.data() + text.size();
    const auto [stelle, fehler] = std::from_chars(text.data(), ende, wert);
    if (text.empty() || fehler != std::errc() || stelle != ende) return std::nullopt;
    return wert;
}

// The lines of a text, one after another; false at the end.
bool naechste_zeile(std::string_view& rest, std::string_view& zeile) {
    if (rest.empty()) return false;
    const auto ende = rest.find('\n');
    zeile = rest.substr(0, ende);
    rest = ende == std::string_view::npos ? std::string_view() : rest.substr(ende + 1);
    return true;
}

// The blank-separated fields of a line.
std::vector<std::string_view> felder(std::string_view zeile) {
    std::vector<std::string_view> ergebnis;
    while (true) {
        const auto anfang = zeile.find_first_not_of(' ');
        if (anfang == std::string_view::npos) return ergebnis;
        zeile.remove_prefix(anfang);
        const auto ende = zeile.find(' ');
        ergebnis.push_back(zeile.substr(0, ende));
        if (ende == std::string_view::npos) return ergebnis;
        zeile.remove_prefix(ende);
    }
}

// mountinfo writes blanks, tabs, line ends and backslashes in paths as \ooo.
std::string entschluesselt(std::string_view pfad) {
    std::string ergebnis;
    for (std::size_t i = 0; i < pfad.size(); ++i) {
        const auto ziffer = [&](std::size_t k) { return pfad[k] >= '0' && pfad[k] <= '7'; };
        if (pfad[i] == '\\' && i + 3 < pfad.size() && ziffer(i + 1) && ziffer(i + 2) && ziffer(i + 3)) {
            ergebnis +=
                static_cast<char>((pfad[i + 1] - '0') * 64 + (pfad[i + 2] - '0') * 8 + (pfad[i + 3] - '0'));
            i += 3;
        } else {
            ergebnis += pfad[i];
        }
    }
    return ergebnis;
}

bool enthaelt_eintrag(std::string_view liste, std::string_view eintrag) {
    std::string_view rest = liste;
    while (true) {
        const auto ende = rest.find(',');
        if (rest.substr(0, ende) == eintrag) return true;
        if (ende == std::string_view::npos) return false;
        rest.remove_prefix(ende + 1);
    }
}

// The group's directory below a mount of its hierarchy whose root is wurzel; none when the group lies
// outside what is mounted there.
std::optional<std::string> unter_einhaengung(const std::string& gruppe, const std::string& wurzel,
                                             const std::string& einhaengung) {
    std::string relativ;
    if (wurzel == "/")
        relativ = gruppe;
    else if (gruppe == wurzel)
        relativ = "/";
    else if (gruppe.starts_with(wurzel + "/"))
        relativ = gruppe.substr(wurzel.size());
    else
        return std::nullopt;
    if (relativ == "/") return einhaengung;
    return (einhaengung == "/" ? std::string() : einhaengung) + relativ;
}

} // namespace

std::optional<std::uint64_t> kb_feld(std::string_view text, std::string_view name) {
    std::string_view zeile;
    while (naechste_zeile(text, zeile)) {
        if (!zeile.starts_with(name) || zeile.substr(name.size(), 1) != ":") continue;
        std::string_view wert = getrimmt(zeile.substr(name.size() + 1));
        if (!wert.ends_with("kB")) return std::nullopt;
        const std::optional<std::uint64_t> kb = zahl(getrimmt(wert.substr(0, wert.size() - 2)));
        std::uint64_t bytes = 0;
        if (!kb || __builtin_mul_overflow(*kb, std::uint64_t{1024}, &bytes)) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> gruppen_grenze(std::string_view text) {
    const std::optional<std::uint64_t> wert = zahl(getrimmt(text));
    // v1 says "no limit" with the largest page-aligned signed 64-bit number; nothing real comes near 2^62
    if (!wert || *wert >= (std::uint64_t{1} << 62)) return std::nullopt;
    return wert;
}

std::optional<std::uint64_t> gruppen_belegung(std::string_view text) {
    return zahl(getrimmt(text));
}

std::vector<Speichergruppe> speichergruppen(std::string_view cgroup, std::string_view mountinfo) {
    // the group's path in the v1 memory hierarchy and in the unified one, as /proc/self/cgroup names them
    std::optional<std::string> pfad_v1, pfad_v2;
    std::string_view zeile;
    while (naechste_zeile(cgroup, zeile)) {
        const auto erster = zeile.find(':');
        const auto zweiter = erster == std::string_view::npos ? erster : zeile.find(':', erster + 1);
        if (zweiter == std::string_view::npos) continue;
        const std::string_view kennung = zeile.substr(0, erster);
        const std::string_view steuerungen = zeile.substr(erster + 1, zweiter - erster - 1);
        const std::string pfad(zeile.substr(zweiter + 1));
        if (pfad.empty() || pfad[0] != '/') continue;
        if (kennung == "0" && steuerungen.empty())
            pfad_v2 = pfad;
        else if (enthaelt_eintrag(steuerungen, "memory"))
            pfad_v1 = pfad;
    }

    std::vector<Speichergruppe> gruppen;
    bool v1_gefunden = false, v2_gefunden = false;
    while (naechste_zeile(mountinfo, zeile)) {
        const std::vector<std::string_view> f = felder(zeile);
        std::size_t trenner = 6;
        while (trenner < f.size() && f[trenner] != "-")
            ++trenner;
        if (trenner + 1 >= f.size()) continue;
        const std::string_view art = f[trenner + 1];
        const std::string_view optionen = trenner + 3 < f.size() ? f[trenner + 3] : std::string_view();
        const bool ist_v2 = art == "cgroup2";
        const bool ist_v1 = art == "cgroup" && enthaelt_eintrag(optionen, "memory");
        // the first mount of each hierarchy that shows the process's group is enough
        const bool gesucht = ist_v2 ? pfad_v2 && !v2_gefunden : ist_v1 && pfad_v1 && !v1_gefunden;
        if (!gesucht) continue;
        const std::string einhaengung = entschluesselt(f[4]);
        const std::optional<std::string> verzeichnis =
            unter_einhaengung(ist_v2 ? *pfad_v2 : *pfad_v1, entschluesselt(f[3]), einhaengung);
        if (!verzeichnis) continue;
        gruppen.push_back({*verzeichnis, einhaengung, ist_v2});
        (ist_v2 ? v2_gefunden : v1_gefunden) = true;
    }
    return gruppen;
}
