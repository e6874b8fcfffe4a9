#include "jpeg/dc_ergaenzen.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// Whether libjpeg takes codes of these counts: after the codes of each length one more must still fit the
// length, for no code may be all ones.
bool libjpeg_nimmt(const std::array<std::uint8_t, 16>& anzahlen) {
    std::int64_t code = 0;
    for (int l = 1; l <= 16; ++l) {
        code += anzahlen[static_cast<std::size_t>(l - 1)];
        if (code >= std::int64_t{1} << l) return false;
        code <<= 1;
    }
    return true;
}

std::vector<std::uint8_t> dht_segment(int slot, const std::array<std::uint8_t, 16>& anzahlen,
                                      const std::vector<std::uint8_t>& werte) {
    // marker, length, class 0 (DC) and slot, the counts, the values
    const std::size_t laenge = 2 + 1 + anzahlen.size() + werte.size();
    std::vector<std::uint8_t> s(2 + laenge);
    s[0] = 0xFF;
    s[1] = 0xC4;
    s[2] = static_cast<std::uint8_t>(laenge >> 8);
    s[3] = static_cast<std::uint8_t>(laenge & 0xFF);
    s[4] = static_cast<std::uint8_t>(slot);
    std::copy(anzahlen.begin(), anzahlen.end(), s.begin() + 5);
    std::copy(werte.begin(), werte.end(), s.begin() + 5 + static_cast<std::ptrdiff_t>(anzahlen.size()));
    return s;
}

} // namespace

std::optional<DcErgaenzung> dc_ergaenzen(const HuffTabelle& t, int slot, std::uint16_t kategorien) {
    std::size_t gesamt = 0;
    int laengste = 1;
    for (int l = 1; l <= 16; ++l) {
        const std::uint8_t n = t.anzahlen[static_cast<std::size_t>(l - 1)];
        gesamt += n;
        if (n > 0) laengste = l;
    }
    std::vector<std::uint8_t> werte(t.werte.begin(), t.werte.begin() + static_cast<std::ptrdiff_t>(gesamt));
    for (std::uint8_t k = 0; k < 16; ++k)
        if ((kategorien >> k & 1) != 0) werte.push_back(k);
    const auto neu = static_cast<std::uint8_t>(std::popcount(kategorien));
    // the new codes after all others: at the longest length (after its codes) or beyond it
    for (int l = laengste; l <= 16; ++l) {
        std::array<std::uint8_t, 16> anzahlen = t.anzahlen;
        anzahlen[static_cast<std::size_t>(l - 1)] =
            static_cast<std::uint8_t>(anzahlen[static_cast<std::size_t>(l - 1)] + neu);
        if (!libjpeg_nimmt(anzahlen)) continue;
        std::optional<HuffTabelle> tabelle = huff_tabelle_bauen(anzahlen.data(), werte.data(), true);
        if (!tabelle) return std::nullopt;
        return DcErgaenzung{std::move(*tabelle), dht_segment(slot, anzahlen, werte)};
    }
    return std::nullopt;
}

bool vor_scan_einfuegen(std::vector<std::uint8_t>& kopf, int komponenten,
                        const std::vector<std::uint8_t>& segment) {
    const auto sos = static_cast<std::size_t>(2 + 6 + 2 * komponenten);
    if (kopf.size() < sos) return false;
    const std::size_t p = kopf.size() - sos;
    if (kopf[p] != 0xFF || kopf[p + 1] != 0xDA) return false;
    kopf.insert(kopf.begin() + static_cast<std::ptrdiff_t>(p), segment.begin(), segment.end());
    return true;
}
