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

namespace {

// A code longer than huff_blick bits, by the canonical code's largest code of each length: (length << 8) |
// symbol, or -1 when no length up to 16 fits. Out of line, so that the hot loop keeps its bits in registers.
[[gnu::noinline]] int langer_code(const HuffTabelle& t, std::uint64_t oben) {
    for (int l = huff_blick + 1; l <= 16; ++l) {
        const auto code = static_cast<std::int32_t>(oben >> (64 - l));
        if (code <= t.groesster[static_cast<std::size_t>(l)])
            return l << 8 |
                   t.werte[static_cast<std::size_t>((code + t.versatz[static_cast<std::size_t>(l)]) & 0xFF)];
    }
    return -1;
}

// The next symbol of t, its code taken; -1 for a code not in the table.
inline int symbol(BitLeser& l, const HuffTabelle& t) {
    int e = t.einzeln[static_cast<std::size_t>(l.oben() >> (64 - huff_blick))];
    if (e == 0) {
        e = langer_code(t, l.oben());
        if (e < 0) return -1;
    }
    l.weg(e >> 8);
    return e & 0xFF;
}

// The DC difference of a category s whose extra bits are on top of l, taken.
inline int dc_differenz(BitLeser& l, int s) {
    if (s == 0) return 0;
    const auto roh = static_cast<int>(l.oben() >> (64 - s));
    l.weg(s);
    return roh < 1 << (s - 1) ? roh - (1 << s) + 1 : roh;
}

} // namespace

// At least 56 bits at hand in l: in one load where the data ahead holds no 0xFF up to frei, else byte by byte
// through l_ (then up to 64 bits), and a new frei once l has passed the old one.
[[gnu::always_inline]] inline void EntropieLauf::fuellen(BitLeser& l, std::size_t& frei) {
    if (l.bits() > 56) return;
    if (l.frei_vor(frei)) [[likely]] {
        l.frei_auffuellen();
        return;
    }
    l_ = l;
    l_.auffuellen();
    l = l_;
    if (l.hinter(frei)) frei = l.frei_bis();
}

// A lookup of HuffTabelle::mehrere takes at most huff_blick bits of codes and 15 extra bits: two to a refill.
static_assert(2 * (huff_blick + 15) <= 56);

// The AC codes of a block up to its end-of-block code or its last coefficient; false for a code not in the
// table.
[[gnu::always_inline]] inline bool EntropieLauf::ac_lesen(BitLeser& l, std::size_t& frei,
                                                          const HuffTabelle& ta) {
    const std::uint16_t* mehrere = ta.mehrere.data();
    for (int i = 1;;) {
        fuellen(l, frei);
        unsigned m = mehrere[static_cast<std::size_t>(l.oben() >> (64 - huff_blick))];
        // a run ending in end-of-block must leave the block open before that code
        int weiter = i + static_cast<int>(m >> 7);
        if (weiter <= 64) [[likely]] {
            l.weg(static_cast<int>(m & 63));
            if (m & 64) return true;
            i = weiter;
            m = mehrere[static_cast<std::size_t>(l.oben() >> (64 - huff_blick))];
            weiter = i + static_cast<int>(m >> 7);
            if (weiter <= 64) [[likely]] {
                l.weg(static_cast<int>(m & 63));
                if (m & 64) return true;
                i = weiter;
                continue;
            }
        }
        // the block is full, a run would pass its end, or the lookup holds no whole code: one symbol
        if (i >= 64) return true;
        if (l.bits() < 32) fuellen(l, frei);
        const int sym = symbol(l, ta);
        if (sym < 0) return false;
        const int r = sym >> 4, z = sym & 15;
        if (z != 0) {
            l.weg(z);
            i += r + 1;
        } else if (r == 15) {
            i += 16;
        } else {
            return true;
        }
    }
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

inline bool EntropieLauf::vor_mcu(BitLeser& l) {
    if (gestoppt_ || mcu_ >= static_cast<std::int64_t>(a_.mcus_pro_zeile) * a_.mcu_zeilen) return false;
    if (!restart_faellig()) return true;
    l_ = l;
    const bool gut = restart_lesen();
    l = l_;
    return gut;
}

template <bool mit_dc>
[[gnu::always_inline]] inline bool EntropieLauf::mcu_lesen(BitLeser& l, std::size_t& frei,
                                                           std::array<DcCode, 4>* dc) {
    for (int c = 0; c < a_.komponenten; ++c) {
        const ScanKomponente& k = a_.scan[static_cast<std::size_t>(c)];
        const HuffTabelle& td = a_.dc_tabellen[static_cast<std::size_t>(k.dc)];
        const HuffTabelle& ta = a_.ac_tabellen[static_cast<std::size_t>(k.ac)];
        for (int b = 0; b < k.bloecke; ++b) {
            fuellen(l, frei);
            BitStelle anfang;
            if constexpr (mit_dc)
                if (b == 0) anfang = l.stelle();
            const int s = symbol(l, td);
            if (s < 0) return false;
            const int differenz = dc_differenz(l, s);
            praediktor_[static_cast<std::size_t>(c)] += differenz;
            if constexpr (mit_dc)
                if (b == 0) (*dc)[static_cast<std::size_t>(c)] = DcCode{anfang, l.stelle(), differenz};
            if (!ac_lesen(l, frei, ta)) return false;
        }
    }
    // past the data into the zero bits: the file ends or a marker comes too early
    if (l.ueberlaufen()) return false;
    ++mcu_;
    return true;
}

bool EntropieLauf::mcus(std::int64_t n) {
    BitLeser l = l_;
    std::size_t frei = frei_;
    bool gut = true;
    for (std::int64_t i = 0; i < n && gut; ++i)
        gut = vor_mcu(l) && mcu_lesen<false>(l, frei, nullptr);
    l_ = l;
    frei_ = frei;
    if (!gut) gestoppt_ = true;
    return gut;
}

bool EntropieLauf::mcu_mit_dc(std::array<DcCode, 4>& dc) {
    BitLeser l = l_;
    std::size_t frei = frei_;
    const bool gut = vor_mcu(l) && mcu_lesen<true>(l, frei, &dc);
    l_ = l;
    frei_ = frei;
    if (!gut) gestoppt_ = true;
    return gut;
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
