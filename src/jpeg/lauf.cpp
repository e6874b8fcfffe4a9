#include "jpeg/lauf.h"

#include <algorithm>

EntropieLauf::EntropieLauf(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse)
    : a_(aufbau), daten_(daten), groesse_(groesse), l_(daten, groesse) {
    laden(BitStelle{aufbau.scan_anfang, 0});
}

EntropieLauf::EntropieLauf(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                           const MkuZustand& z, std::int64_t mcu)
    : a_(aufbau), daten_(daten), groesse_(groesse), l_(daten, groesse), mcu_(mcu), restart_vor_(mcu),
      praediktor_(z.praediktor) {
    laden(z.stelle);
}

void EntropieLauf::laden(BitStelle s) {
    if (!l_.laden(s)) gestoppt_ = true;
}

int EntropieLauf::symbol(const HuffTabelle& t) {
    const std::uint16_t e = t.einzeln[static_cast<std::size_t>(l_.oben() >> (64 - huff_blick))];
    if (e != 0) {
        l_.weg(e >> 8);
        return e & 0xFF;
    }
    int l = huff_blick + 1;
    std::int32_t code = static_cast<std::int32_t>(l_.oben() >> (64 - l));
    while (code > t.groesster[static_cast<std::size_t>(l)]) {
        if (++l > 16) return -1;
        code = static_cast<std::int32_t>(l_.oben() >> (64 - l));
    }
    l_.weg(l);
    return t.werte[static_cast<std::size_t>((code + t.versatz[static_cast<std::size_t>(l)]) & 0xFF)];
}

bool EntropieLauf::restart_lesen() {
    // the rest of the current byte is padding; then the marker must come, numbered in turn
    if (l_.ueberlaufen()) return false;
    const BitStelle s = l_.stelle();
    std::size_t p = s.byte;
    if (s.bit != 0) p += gestopft_breit(daten_, p);
    const std::int64_t nummer = (mcu_ / a_.restart - 1) & 7;
    if (p + 1 >= groesse_ || daten_[p] != 0xFF || daten_[p + 1] != 0xD0 + nummer) return false;
    laden(BitStelle{p + 2, 0});
    praediktor_.fill(0);
    restart_vor_ = mcu_;
    return !gestoppt_;
}

bool EntropieLauf::restart_faellig() const {
    return a_.restart > 0 && mcu_ > 0 && mcu_ % a_.restart == 0 && restart_vor_ != mcu_;
}

bool EntropieLauf::vor_mcu() {
    if (gestoppt_ || mcu_ >= static_cast<std::int64_t>(a_.mcus_pro_zeile) * a_.mcu_zeilen) return false;
    if (restart_faellig() && !restart_lesen()) return false;
    return true;
}

template <bool mit_dc> bool EntropieLauf::mcu_lesen(std::array<DcCode, 4>* dc) {
    for (int c = 0; c < a_.komponenten; ++c) {
        const ScanKomponente& k = a_.scan[static_cast<std::size_t>(c)];
        const HuffTabelle& td = a_.dc_tabellen[static_cast<std::size_t>(k.dc)];
        const HuffTabelle& ta = a_.ac_tabellen[static_cast<std::size_t>(k.ac)];
        for (int b = 0; b < k.bloecke; ++b) {
            if (l_.bits() < 32) l_.auffuellen();
            BitStelle anfang;
            if constexpr (mit_dc)
                if (b == 0) anfang = l_.stelle();
            const int s = symbol(td);
            if (s < 0) return false;
            int differenz = 0;
            if (s > 0) {
                const auto roh = static_cast<int>(l_.oben() >> (64 - s));
                differenz = roh < 1 << (s - 1) ? roh - (1 << s) + 1 : roh;
                l_.weg(s);
            }
            praediktor_[static_cast<std::size_t>(c)] += differenz;
            if constexpr (mit_dc)
                if (b == 0) (*dc)[static_cast<std::size_t>(c)] = DcCode{anfang, l_.stelle(), differenz};
            for (int i = 1; i < 64;) {
                if (l_.bits() < 32) l_.auffuellen();
                const std::uint16_t m = ta.mehrere[static_cast<std::size_t>(l_.oben() >> (64 - huff_blick))];
                const int schritt = m >> 4 & 0x7F, eob = m >> 11;
                // a run ending in end-of-block must leave the block open before that code
                if (m != 0 && i + schritt + eob <= 64) {
                    l_.weg(m & 15);
                    i += schritt;
                    if (eob) break;
                    continue;
                }
                const int sym = symbol(ta);
                if (sym < 0) return false;
                const int r = sym >> 4, z = sym & 15;
                if (z != 0) {
                    l_.weg(z);
                    i += r + 1;
                } else if (r == 15) {
                    i += 16;
                } else {
                    break;
                }
            }
        }
    }
    // past the data into the zero bits: the file ends or a marker comes too early
    if (l_.ueberlaufen()) return false;
    ++mcu_;
    return true;
}

bool EntropieLauf::mcus(std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i)
        if (!vor_mcu() || !mcu_lesen<false>(nullptr)) {
            gestoppt_ = true;
            return false;
        }
    return true;
}

bool EntropieLauf::mcu_mit_dc(std::array<DcCode, 4>& dc) {
    if (!vor_mcu() || !mcu_lesen<true>(&dc)) {
        gestoppt_ = true;
        return false;
    }
    return true;
}

MkuZustand EntropieLauf::zustand() {
    // the restart marker belongs before the MCU: read it now, once
    if (!gestoppt_ && restart_faellig() &&
        mcu_ < static_cast<std::int64_t>(a_.mcus_pro_zeile) * a_.mcu_zeilen && !restart_lesen())
        gestoppt_ = true;
    return MkuZustand{l_.stelle(), praediktor_};
}

bool band_anfang(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                 const MkuZustand& z, std::int64_t mcu, BitSchreiber& w, BitStelle& weiter) {
    return band_anfang(aufbau, aufbau.dc_tabellen, daten, groesse, z, mcu, w, weiter);
}

bool band_anfang(const JpegAufbau& aufbau, const std::array<HuffTabelle, 4>& dc_tabellen,
                 const std::uint8_t* daten, std::size_t groesse, const MkuZustand& z, std::int64_t mcu,
                 BitSchreiber& w, BitStelle& weiter) {
    EntropieLauf lauf(aufbau, daten, groesse, z, mcu);
    std::array<DcCode, 4> dc{};
    if (!lauf.mcu_mit_dc(dc)) return false;
    BitStelle bei = z.stelle;
    for (int c = 0; c < aufbau.komponenten; ++c) {
        const DcCode& d = dc[static_cast<std::size_t>(c)];
        if (!w.kopieren(daten, groesse, bei, d.anfang).vollstaendig) return false;
        const std::int64_t wert = z.praediktor[static_cast<std::size_t>(c)] + d.differenz;
        if (wert < -32767 || wert > 32767) return false;
        const HuffTabelle& t =
            dc_tabellen[static_cast<std::size_t>(aufbau.scan[static_cast<std::size_t>(c)].dc)];
        if (!w.dc(t, static_cast<int>(wert))) return false;
        bei = d.ende;
    }
    weiter = bei;
    return true;
}

namespace {

// The category of a DC value: the bits of its magnitude.
std::size_t kategorie(std::int64_t wert) {
    const std::int64_t betrag = wert < 0 ? -wert : wert;
    std::size_t k = 0;
    while ((betrag >> k) != 0)
        ++k;
    return k;
}

} // namespace

std::optional<std::array<std::uint16_t, 4>> fehlende_kategorien(const JpegAufbau& aufbau,
                                                                const std::uint8_t* daten,
                                                                std::size_t groesse, const MkuZustand& z,
                                                                std::int64_t mcu) {
    std::array<std::uint16_t, 4> fehlend{};
    if (std::all_of(z.praediktor.begin(), z.praediktor.end(), [](std::int64_t p) { return p == 0; }))
        return fehlend;
    EntropieLauf lauf(aufbau, daten, groesse, z, mcu);
    std::array<DcCode, 4> dc{};
    if (!lauf.mcu_mit_dc(dc)) return std::nullopt;
    for (int c = 0; c < aufbau.komponenten; ++c) {
        const auto i = static_cast<std::size_t>(c);
        const auto slot = static_cast<std::size_t>(aufbau.scan[i].dc);
        const std::int64_t wert = z.praediktor[i] + dc[i].differenz;
        if (wert < -32767 || wert > 32767) return std::nullopt;
        const std::size_t k = kategorie(wert);
        if (aufbau.dc_tabellen[slot].laenge[k] == 0) fehlend[slot] |= static_cast<std::uint16_t>(1u << k);
    }
    return fehlend;
}

bool anfang_kodierbar(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                      const MkuZustand& z, std::int64_t mcu) {
    const auto fehlend = fehlende_kategorien(aufbau, daten, groesse, z, mcu);
    return fehlend && std::all_of(fehlend->begin(), fehlend->end(), [](std::uint16_t m) { return m == 0; });
}
