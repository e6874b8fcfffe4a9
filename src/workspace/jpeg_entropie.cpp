/*
 * Walks the Huffman-coded scan of a baseline JPEG and writes parts of it anew, so that a band can
 * start at an MCU in the middle. aufbau_lesen checks the header and gathers tables, sampling and
 * MCU counts in a JpegAufbau, which the later steps only read. EntropieLauf moves through the scan
 * with a 64-bit buffer, DC predictors and an MCU counter; a failed MCU sets gestoppt_, which
 * nothing clears. band_anfang joins both sides: it walks one MCU from a recorded MkuZustand while
 * a BitSchreiber copies its bits with new DC codes.
 */
#include "workspace/jpeg_entropie.h"

#include <algorithm>
#include <cstring>

namespace {

int wort(const std::uint8_t* p) {
    return p[0] << 8 | p[1];
}

// The entries of HuffTabelle::mehrere: bits taken, the coefficient index's step, and whether the block
// ended with an end-of-block code; 0 when not even one symbol fits.
constexpr std::uint32_t mehrere_eintrag(int bits, int schritt, bool eob) {
    return static_cast<std::uint32_t>(bits) | static_cast<std::uint32_t>(schritt) << 8 |
           (eob ? 1u << 16 : 0u);
}

// Several AC symbols within the huff_blick bits of idx, each with its extra bits: one lookup then steps
// over short runs of small coefficients, the bulk of a photo's data.
std::uint32_t mehrere_bauen(const HuffTabelle& t, std::uint32_t idx) {
    int bits = 0, schritt = 0;
    while (bits < huff_blick) {
        // The window moves on by the bits used already, with zeros shifted in below. The length
        // test turns away codes that would reach into those zeros.
        const std::uint32_t fenster = (idx << bits) & ((1u << huff_blick) - 1);
        const std::uint16_t e = t.einzeln[fenster];
        const int laenge = e >> 8;
        if (laenge == 0 || bits + laenge > huff_blick) break;
        const int r = (e & 0xFF) >> 4, s = e & 15;
        if (s == 0 && r != 15) return mehrere_eintrag(bits + laenge, schritt, true);
        // A symbol is taken with all its extra bits or not at all: with 9 bits used, a code of 4
        // and 3 extra bits would need 16.
        if (bits + laenge + s > huff_blick) break;
        bits += laenge + s;
        // 0xF0 passes 16 zeros, other symbols pass r zeros and the coefficient itself. With at
        // least one bit per code the step is at most 14 * 16 = 224 and fits its 8 bits.
        schritt += s == 0 ? 16 : r + 1;
    }
    return bits == 0 ? 0 : mehrere_eintrag(bits, schritt, false);
}

} // namespace

std::optional<HuffTabelle> huff_tabelle_bauen(const std::uint8_t* anzahlen, const std::uint8_t* werte,
                                              bool dc) {
    HuffTabelle t;
    int gesamt = 0;
    for (int l = 0; l < 16; ++l)
        gesamt += anzahlen[l];
    if (gesamt > 256) return std::nullopt;
    for (int i = 0; i < gesamt; ++i) {
        t.werte[static_cast<std::size_t>(i)] = werte[i];
        if (dc && werte[i] > 15) return std::nullopt;
    }
    // canonical codes, refused where they overflow their length as libjpeg refuses them
    std::int32_t code = 0;
    int k = 0;
    t.einzeln.assign(1u << huff_blick, 0);
    // -1 makes symbol() pass over lengths without codes, since a code read from the buffer is
    // never negative.
    t.groesster.fill(-1);
    for (int l = 1; l <= 16; ++l) {
        const int n = anzahlen[l - 1];
        // Codes of one length are consecutive, so code + versatz is the index in werte. After two
        // codes of 2 bits (0 and 1), code 2 doubles to 4 while k is 2: versatz[3] is -2 and code 4
        // finds werte[2].
        t.versatz[static_cast<std::size_t>(l)] = k - code;
        for (int i = 0; i < n; ++i, ++k, ++code) {
            const std::uint8_t sym = t.werte[static_cast<std::size_t>(k)];
            // A symbol listed twice keeps its first code for encoding, which is no longer than the
            // later one.
            if (t.laenge[sym] == 0) {
                t.code[sym] = static_cast<std::uint16_t>(code);
                t.laenge[sym] = static_cast<std::uint8_t>(l);
            }
            if (l <= huff_blick) {
                const int frei = huff_blick - l;
                for (int j = 0; j < 1 << frei; ++j)
                    t.einzeln[static_cast<std::size_t>(code << frei | j)] =
                        static_cast<std::uint16_t>(l << 8 | sym);
            }
        }
        if (n > 0) t.groesster[static_cast<std::size_t>(l)] = code - 1;
        if (code >= 1 << l) return std::nullopt;
        code <<= 1;
    }
    // sentinel: a code longer than 16 bits is bad
    t.groesster[17] = 0x7FFFFFFF;
    if (!dc) {
        t.mehrere.resize(1u << huff_blick);
        for (std::uint32_t i = 0; i < 1u << huff_blick; ++i)
            t.mehrere[i] = mehrere_bauen(t, i);
    }
    return t;
}

namespace {

// Reads a DHT segment's tables into the aufbau; false for a malformed one.
bool dht_lesen(const std::uint8_t* p, int laenge, JpegAufbau& a) {
    // One segment may hold several tables in a row, each of 17 + n bytes, and they must use up
    // laenge exactly. A table for a slot already filled replaces the old one.
    while (laenge > 0) {
        if (laenge < 17) return false;
        const int klasse = p[0] >> 4, nummer = p[0] & 15;
        if (klasse > 1 || nummer > 3) return false;
        int n = 0;
        for (int i = 1; i <= 16; ++i)
            n += p[i];
        // Both bounds must hold before the table is built: huff_tabelle_bauen reads n values from
        // p + 17 without knowing where the segment ends.
        if (n > 256 || 17 + n > laenge) return false;
        auto t = huff_tabelle_bauen(p + 1, p + 17, klasse == 0);
        if (!t) return false;
        (klasse == 0 ? a.dc_tabellen : a.ac_tabellen)[static_cast<std::size_t>(nummer)] = std::move(*t);
        p += 17 + n;
        laenge -= 17 + n;
    }
    return true;
}

// Reads SOF0/SOF1; false for anything but 8 bits and 1 or 3 components.
bool sof_lesen(const std::uint8_t* p, int laenge, std::size_t stelle, JpegAufbau& a,
               std::array<std::array<int, 3>, 4>& rahmen, std::array<int, 4>& kennung) {
    if (laenge < 6 || p[0] != 8) return false;
    a.hoehe = wort(p + 1);
    a.breite = wort(p + 3);
    a.komponenten = p[5];
    // stelle is the offset of p[0], the sample precision; the height follows it, and band_kopf
    // overwrites it there.
    a.hoehe_stelle = stelle + 1;
    // A height of 0 announces a DNL marker after the scan; without the real height the MCU rows
    // cannot be counted.
    if (a.hoehe == 0 || a.breite == 0 || (a.komponenten != 1 && a.komponenten != 3)) return false;
    // Three bytes per component must follow exactly, which also bounds the reads in the loop: 9
    // bytes in all for one component, 15 for three.
    if (laenge != 6 + 3 * a.komponenten) return false;
    for (int i = 0; i < a.komponenten; ++i) {
        const std::uint8_t* k = p + 6 + 3 * i;
        kennung[static_cast<std::size_t>(i)] = k[0];
        const int h = k[1] >> 4, v = k[1] & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4) return false;
        rahmen[static_cast<std::size_t>(i)] = {h, v, k[2]};
    }
    return true;
}

// Reads SOS against the frame; false unless it is one baseline scan over all components.
bool sos_lesen(const std::uint8_t* p, int laenge, JpegAufbau& a,
               const std::array<std::array<int, 3>, 4>& rahmen, const std::array<int, 4>& kennung) {
    const int n = p[0];
    if (a.komponenten == 0 || n != a.komponenten || laenge != 4 + 2 * n) return false;
    // Coefficients 0 to 63 without successive approximation, so that the one scan holds whole
    // blocks.
    if (p[1 + 2 * n] != 0 || p[2 + 2 * n] != 63 || p[3 + 2 * n] != 0) return false;
    int gesehen = 0;
    for (int i = 0; i < n; ++i) {
        int index = -1;
        for (int j = 0; j < a.komponenten; ++j)
            if (kennung[static_cast<std::size_t>(j)] == p[1 + 2 * i]) index = j;
        // gesehen has one bit for each frame component taken. As n equals komponenten and repeats
        // are refused, the scan covers each component once.
        if (index < 0 || (gesehen >> index & 1)) return false;
        gesehen |= 1 << index;
        ScanKomponente& k = a.scan[static_cast<std::size_t>(i)];
        k.index = index;
        k.h = rahmen[static_cast<std::size_t>(index)][0];
        k.v = rahmen[static_cast<std::size_t>(index)][1];
        k.dc = p[2 + 2 * i] >> 4;
        k.ac = p[2 + 2 * i] & 15;
        if (k.dc > 3 || k.ac > 3) return false;
        // A filled einzeln marks a table as defined. The tables must stand before SOS, as symbol()
        // indexes einzeln without asking.
        if (a.dc_tabellen[static_cast<std::size_t>(k.dc)].einzeln.empty() ||
            a.ac_tabellen[static_cast<std::size_t>(k.ac)].einzeln.empty())
            return false;
    }
    return true;
}

// The MCU geometry from the scan's components; false where libjpeg would refuse or where an iMCU row is
// not one MCU row.
bool mcus_bestimmen(JpegAufbau& a) {
    int hmax = 1, vmax = 1, bloecke = 0;
    for (int i = 0; i < a.komponenten; ++i) {
        hmax = std::max(hmax, a.scan[static_cast<std::size_t>(i)].h);
        vmax = std::max(vmax, a.scan[static_cast<std::size_t>(i)].v);
    }
    if (a.komponenten == 1) {
        if (hmax != 1 || vmax != 1) return false;
        a.scan[0].bloecke = 1;
        bloecke = 1;
    } else {
        for (int i = 0; i < a.komponenten; ++i) {
            ScanKomponente& k = a.scan[static_cast<std::size_t>(i)];
            k.bloecke = k.h * k.v;
            bloecke += k.bloecke;
            // libjpeg-turbo implements integral ratios only
            if (hmax % k.h != 0 || vmax % k.v != 0) return false;
        }
    }
    if (bloecke > 10) return false;
    a.mcu_breite = 8 * hmax;
    a.mcu_hoehe = 8 * vmax;
    // Rounded up, so the last MCU may reach beyond the edge: with sampling 2 x 2 for the first
    // component an MCU is 16 pixels wide, and a width of 100 needs (100 + 15) / 16 = 7.
    a.mcus_pro_zeile = (a.breite + a.mcu_breite - 1) / a.mcu_breite;
    a.mcu_zeilen = (a.hoehe + a.mcu_hoehe - 1) / a.mcu_hoehe;
    return true;
}

} // namespace

std::optional<JpegAufbau> aufbau_lesen(const std::uint8_t* daten, std::size_t groesse) {
    JpegAufbau a;
    std::array<std::array<int, 3>, 4> rahmen{};
    std::array<int, 4> kennung{};
    if (groesse < 4 || daten[0] != 0xFF || daten[1] != 0xD8) return std::nullopt;
    std::size_t i = 2;
    bool sof = false;
    while (i + 4 <= groesse) {
        if (daten[i] != 0xFF) return std::nullopt;
        const int marker = daten[i + 1];
        // The stored length counts its own two bytes, so 0 and 1 give a negative laenge and are
        // refused below.
        const int laenge = wort(daten + i + 2) - 2;
        const std::uint8_t* p = daten + i + 4;
        if (laenge < 0 || i + 4 + static_cast<std::size_t>(laenge) > groesse) return std::nullopt;
        if (marker == 0xC0 || marker == 0xC1) {
            if (sof || !sof_lesen(p, laenge, i + 4, a, rahmen, kennung)) return std::nullopt;
            sof = true;
        } else if (marker == 0xC4) {
            if (!dht_lesen(p, laenge, a)) return std::nullopt;
        } else if (marker == 0xDD) {
            if (laenge != 2) return std::nullopt;
            a.restart = wort(p);
        } else if (marker == 0xDA) {
            // The order is fixed: sos_lesen needs the frame's sampling and identifiers, and
            // mcus_bestimmen the sampling that sos_lesen puts into the scan.
            if (!sof || !sos_lesen(p, laenge, a, rahmen, kennung) || !mcus_bestimmen(a)) return std::nullopt;
            a.scan_anfang = i + 4 + static_cast<std::size_t>(laenge);
            return a;
        } else if (marker != 0xDB && marker != 0xFE && (marker < 0xE0 || marker > 0xEF)) {
            // other frames, arithmetic coding, DNL, stray markers: not for the walk
            return std::nullopt;
        }
        i += 4 + static_cast<std::size_t>(laenge);
    }
    return std::nullopt;
}

// aufbau is kept by reference, so it must outlive the walk as daten must.
EntropieLauf::EntropieLauf(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse)
    : a_(aufbau), daten_(daten), groesse_(groesse) {
    laden(BitStelle{aufbau.scan_anfang, 0});
}

// restart_vor_ starts at mcu because z.stelle lies behind the marker already; otherwise vor_mcu
// would ask for that marker a second time and fail.
EntropieLauf::EntropieLauf(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                           const MkuZustand& z, std::int64_t mcu)
    : a_(aufbau), daten_(daten), groesse_(groesse), mcu_(mcu), restart_vor_(mcu), praediktor_(z.praediktor) {
    laden(z.stelle);
}

// Drops the buffer and reads on from s. Filling starts at a whole byte, so the s.bit leading bits
// are shifted out again; with fewer real bits than that the walk stops.
void EntropieLauf::laden(BitStelle s) {
    pos_ = s.byte;
    puffer_ = 0;
    bits_ = 0;
    nullbits_ = 0;
    marker_ = false;
    if (pos_ > groesse_) {
        gestoppt_ = true;
        return;
    }
    auffuellen();
    if (bits_ - nullbits_ < s.bit) {
        gestoppt_ = true;
        return;
    }
    puffer_ <<= s.bit;
    bits_ -= s.bit;
}

// Unread bits sit at the top of puffer_ and all bits below them are zero, so new bytes can be
// or-ed in underneath. Afterwards at least 57 bits are ready, and pos_ never moves past a marker.
void EntropieLauf::auffuellen() {
    while (bits_ <= 56) {
        if (!marker_ && pos_ + 8 <= groesse_) {
            std::uint64_t v = 0;
            for (int i = 0; i < 8; ++i)
                v = v << 8 | daten_[pos_ + static_cast<std::size_t>(i)];
            // x has a zero byte where v has 0xFF; subtracting 1 from each byte then shows such a
            // byte in its top bit.
            const std::uint64_t x = ~v;
            // no 0xFF among the eight bytes: take as many whole bytes as fit at once
            if (((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) == 0) {
                // With 20 bits held, n is 44 >> 3 = 5: the top 5 bytes of v go in below them and
                // 60 bits are held. n == 8 stands apart because a shift by 64 is undefined.
                const int n = (64 - bits_) >> 3;
                const std::uint64_t teil = n == 8 ? v : v & ~(~0ULL >> (8 * n));
                puffer_ |= teil >> bits_;
                bits_ += 8 * n;
                pos_ += static_cast<std::size_t>(n);
                continue;
            }
        }
        if (!marker_) {
            if (pos_ < groesse_ && daten_[pos_] != 0xFF) {
                puffer_ |= static_cast<std::uint64_t>(daten_[pos_]) << (56 - bits_);
                ++pos_;
                bits_ += 8;
                continue;
            }
            if (pos_ + 1 < groesse_ && daten_[pos_] == 0xFF && daten_[pos_ + 1] == 0x00) {
                puffer_ |= std::uint64_t{0xFF} << (56 - bits_);
                pos_ += 2;
                bits_ += 8;
                continue;
            }
            // a marker or the file's end: zero bits from here on, as libjpeg gives them
            marker_ = true;
        }
        // The zeros are in puffer_ already, only the counts grow. Both grow alike, so bits_ -
        // nullbits_ remains the number of real bits left and turns negative once zeros were
        // consumed.
        bits_ += 8;
        nullbits_ += 8;
    }
}

BitStelle EntropieLauf::stelle() const {
    // step back over the bytes still in the buffer, stuffing bytes included
    const int echt = bits_ - nullbits_;
    // With 13 real bits left, p goes back 2 bytes, and 16 - 13 = 3 bits of the byte it reaches are
    // used.
    const int zurueck = (echt + 7) / 8;
    std::size_t p = pos_;
    for (int i = 0; i < zurueck; ++i)
        p -= p >= 2 && daten_[p - 1] == 0x00 && daten_[p - 2] == 0xFF ? 2 : 1;
    return BitStelle{p, 8 * zurueck - echt};
}

// Codes up to huff_blick bits take one lookup; longer ones are tried at 15 and 16 bits. -1 means
// that no code matches, and nothing is taken from the buffer then. The caller sees to it that
// enough bits are loaded.
int EntropieLauf::symbol(const HuffTabelle& t) {
    const std::uint16_t e = t.einzeln[static_cast<std::size_t>(puffer_ >> (64 - huff_blick))];
    if (e != 0) {
        puffer_ <<= e >> 8;
        bits_ -= e >> 8;
        return e & 0xFF;
    }
    int l = huff_blick + 1;
    std::int32_t code = static_cast<std::int32_t>(puffer_ >> (64 - l));
    while (code > t.groesster[static_cast<std::size_t>(l)]) {
        if (++l > 16) return -1;
        code = static_cast<std::int32_t>(puffer_ >> (64 - l));
    }
    puffer_ <<= l;
    bits_ -= l;
    return t.werte[static_cast<std::size_t>((code + t.versatz[static_cast<std::size_t>(l)]) & 0xFF)];
}

bool EntropieLauf::restart_lesen() {
    // the rest of the current byte is padding; then the marker must come, numbered in turn
    if (bits_ < nullbits_) return false;
    const BitStelle s = stelle();
    std::size_t p = s.byte;
    // A byte already begun is left behind, with its stuffing byte if it is 0xFF.
    if (s.bit != 0) p += daten_[p] == 0xFF ? 2 : 1;
    // Markers are numbered 0 to 7 in turn: with an interval of 4, MCU 4 wants 0xD0, and so does
    // MCU 36 with (9 - 1) & 7 = 0.
    const std::int64_t nummer = (mcu_ / a_.restart - 1) & 7;
    if (p + 1 >= groesse_ || daten_[p] != 0xFF || daten_[p + 1] != 0xD0 + nummer) return false;
    // Loading behind the marker also clears marker_, which kept auffuellen from reading on.
    laden(BitStelle{p + 2, 0});
    praediktor_.fill(0);
    restart_vor_ = mcu_;
    return !gestoppt_;
}

// No marker stands before MCU 0. restart_vor_ keeps a marker that zustand() has read from being
// wanted again by vor_mcu.
bool EntropieLauf::restart_faellig() const {
    return a_.restart > 0 && mcu_ > 0 && mcu_ % a_.restart == 0 && restart_vor_ != mcu_;
}

bool EntropieLauf::vor_mcu() {
    if (gestoppt_ || mcu_ >= static_cast<std::int64_t>(a_.mcus_pro_zeile) * a_.mcu_zeilen) return false;
    if (restart_faellig() && !restart_lesen()) return false;
    return true;
}

// With mit_dc the place of each component's first DC code is noted. Further blocks of that
// component in the MCU code their difference to the block before, so only the first one depends on
// earlier MCUs. Without mit_dc, dc may be null.
template <bool mit_dc> bool EntropieLauf::mcu_lesen(std::array<DcCode, 4>* dc) {
    for (int c = 0; c < a_.komponenten; ++c) {
        const ScanKomponente& k = a_.scan[static_cast<std::size_t>(c)];
        const HuffTabelle& td = a_.dc_tabellen[static_cast<std::size_t>(k.dc)];
        const HuffTabelle& ta = a_.ac_tabellen[static_cast<std::size_t>(k.ac)];
        for (int b = 0; b < k.bloecke; ++b) {
            // A code of 16 bits and 15 extra bits make 31, so 32 bits suffice for a symbol without
            // a check in between.
            if (bits_ < 32) auffuellen();
            BitStelle anfang;
            if constexpr (mit_dc)
                if (b == 0) anfang = stelle();
            const int vor = bits_;
            const int s = symbol(td);
            if (s < 0) return false;
            int differenz = 0;
            if (s > 0) {
                const auto roh = static_cast<int>(puffer_ >> (64 - s));
                // A leading 0 bit marks a negative value: with s = 3, the bits 101 give 5 and 010
                // give 2 - 8 + 1 = -5.
                differenz = roh < 1 << (s - 1) ? roh - (1 << s) + 1 : roh;
                puffer_ <<= s;
                bits_ -= s;
            }
            praediktor_[static_cast<std::size_t>(c)] += differenz;
            if constexpr (mit_dc)
                if (b == 0)
                    (*dc)[static_cast<std::size_t>(c)] = DcCode{anfang, stelle(), vor - bits_, differenz};
            for (int i = 1; i < 64;) {
                if (bits_ < 32) auffuellen();
                const std::uint32_t m = ta.mehrere[static_cast<std::size_t>(puffer_ >> (64 - huff_blick))];
                // a run ending in end-of-block must leave the block open before that code
                if (m != 0 && i + static_cast<int>(m >> 8 & 0xFF) + static_cast<int>(m >> 16) <= 64) {
                    puffer_ <<= m & 0xFF;
                    bits_ -= static_cast<int>(m & 0xFF);
                    i += static_cast<int>(m >> 8 & 0xFF);
                    if (m >> 16) break;
                    continue;
                }
                const int sym = symbol(ta);
                if (sym < 0) return false;
                // For symbol 0x23 the 3 extra bits are skipped unread and i moves on by 3: two
                // zeros and the coefficient.
                const int r = sym >> 4, z = sym & 15;
                if (z != 0) {
                    puffer_ <<= z;
                    bits_ -= z;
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
    if (bits_ < nullbits_) return false;
    ++mcu_;
    return true;
}

// A failed MCU leaves buffer and predictors somewhere inside it, so the walk cannot be resumed.
// With n = 0 the result is true even for a stopped walk.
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

// Not a plain query, as it may move the walk past a marker. A state is returned even after a
// failure, so the caller has to ask gestoppt(). No marker is due after the last MCU, hence the
// bound.
MkuZustand EntropieLauf::zustand() {
    // the restart marker belongs before the MCU: read it now, once
    if (!gestoppt_ && restart_faellig() &&
        mcu_ < static_cast<std::int64_t>(a_.mcus_pro_zeile) * a_.mcu_zeilen && !restart_lesen())
        gestoppt_ = true;
    return MkuZustand{stelle(), praediktor_};
}

// aufbau_lesen ends at the first SOS, so a further scan shows up only here, as a false result.
// Bytes after the end marker are not looked at.
bool EntropieLauf::ende_pruefen() {
    if (gestoppt_ || mcu_ != static_cast<std::int64_t>(a_.mcus_pro_zeile) * a_.mcu_zeilen) return false;
    const BitStelle s = stelle();
    std::size_t p = s.byte;
    if (s.bit != 0) p += daten_[p] == 0xFF ? 2 : 1;
    // stray restart markers may stand before the end
    while (p + 1 < groesse_ && daten_[p] == 0xFF && daten_[p + 1] >= 0xD0 && daten_[p + 1] <= 0xD7)
        p += 2;
    return p + 1 < groesse_ && daten_[p] == 0xFF && daten_[p + 1] == 0xD9;
}

void BitSchreiber::byte_aus(std::uint8_t b) {
    bytes_.push_back(b);
    if (b == 0xFF) bytes_.push_back(0x00);
}

void BitSchreiber::bits(std::uint32_t wert, int anzahl) {
    if (anzahl == 0) return;
    // Bits already sent out remain higher up in rest_ without effect: restbits_ counts only the
    // pending ones and the cast to a byte cuts off the others. At most 7 + 24 = 31 are pending.
    rest_ = rest_ << anzahl | (wert & ((1u << anzahl) - 1));
    restbits_ += anzahl;
    bitzahl_ += static_cast<std::uint64_t>(anzahl);
    while (restbits_ >= 8) {
        restbits_ -= 8;
        byte_aus(static_cast<std::uint8_t>(rest_ >> restbits_));
    }
}

bool BitSchreiber::dc(const HuffTabelle& t, int differenz) {
    const int betrag = differenz < 0 ? -differenz : differenz;
    int s = 0;
    while (s < 16 && (betrag >> s) != 0)
        ++s;
    // Both refusals come before the first write. A difference of 0 has s = 0: a code without extra
    // bits.
    if (s > 15 || t.laenge[static_cast<std::size_t>(s)] == 0) return false;
    bits(t.code[static_cast<std::size_t>(s)], t.laenge[static_cast<std::size_t>(s)]);
    // negative differences as their ones' complement in s bits
    const int extra = differenz < 0 ? differenz - 1 : differenz;
    // -5 goes out as the low 3 bits of -6, 010, which mcu_lesen reads as -5 again.
    bits(static_cast<std::uint32_t>(extra), s);
    return true;
}

// The output may stand at another bit offset than the file, so 0xFF bytes arise in other places.
// Stuffing is therefore dropped in reading and added anew by byte_aus.
BitStelle BitSchreiber::kopieren(const std::uint8_t* daten, std::size_t groesse, BitStelle von,
                                 BitStelle bis) {
    std::size_t p = von.byte;
    int bit = von.bit;
    while (p < bis.byte || (p == bis.byte && bit < bis.bit)) {
        if (p >= groesse) return BitStelle{p, 0};
        const std::uint8_t b = daten[p];
        if (b == 0xFF && (p + 1 >= groesse || daten[p + 1] != 0x00)) return BitStelle{p, 0};
        const int bis_bit = p == bis.byte ? bis.bit : 8;
        const int n = bis_bit - bit;
        // From bit 2 to bit 6 of a byte, b >> 2 brings the four wanted bits to the bottom, and
        // bits() masks off the two above.
        bits(static_cast<std::uint32_t>(b >> (8 - bis_bit)), n);
        if (bis_bit < 8) return BitStelle{p, bis_bit};
        p += b == 0xFF ? 2 : 1;
        bit = 0;
    }
    return BitStelle{p, bit};
}

// With 3 bits pending, five 1 bits follow, and bitlaenge() counts them too. On a byte boundary
// nothing is added.
void BitSchreiber::auffuellen() {
    if (restbits_ > 0) bits((1u << (8 - restbits_)) - 1, 8 - restbits_);
}

std::optional<std::size_t> restart_suchen(const JpegAufbau& aufbau, const std::uint8_t* daten,
                                          std::size_t groesse, std::size_t von, std::int64_t von_mcu,
                                          std::int64_t mcu) {
    if (aufbau.restart <= 0 || mcu <= von_mcu || mcu % aufbau.restart != 0 || von_mcu % aufbau.restart != 0)
        return std::nullopt;
    // The marker that ends interval k carries the number k & 7. From MCU 0 to MCU 12 at an
    // interval of 4, 0xD0, 0xD1 and 0xD2 must come in this order.
    std::int64_t intervall = von_mcu / aufbau.restart;
    const std::int64_t ziel = mcu / aufbau.restart;
    std::size_t p = von;
    while (p + 1 < groesse) {
        // The last byte is left out of the search, so daten[p + 1] exists for each hit.
        const std::uint8_t* f =
            static_cast<const std::uint8_t*>(std::memchr(daten + p, 0xFF, groesse - p - 1));
        if (!f) return std::nullopt;
        p = static_cast<std::size_t>(f - daten);
        const std::uint8_t m = daten[p + 1];
        if (m == 0x00) {
            p += 2;
            continue;
        }
        if (m != 0xD0 + (intervall & 7)) return std::nullopt;
        ++intervall;
        p += 2;
        if (intervall == ziel) return p;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> band_kopf(const JpegAufbau& aufbau, const std::uint8_t* daten, int hoehe) {
    std::vector<std::uint8_t> kopf(daten, daten + aufbau.scan_anfang);
    // High byte first, as JPEG stores it: 1000 becomes 0x03 and 0xE8. hoehe must fit in 16 bits.
    kopf[aufbau.hoehe_stelle] = static_cast<std::uint8_t>(hoehe >> 8);
    kopf[aufbau.hoehe_stelle + 1] = static_cast<std::uint8_t>(hoehe & 0xFF);
    return kopf;
}

bool band_anfang(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse,
                 const MkuZustand& z, std::int64_t mcu, BitSchreiber& w, BitStelle& weiter) {
    EntropieLauf lauf(aufbau, daten, groesse, z, mcu);
    std::array<DcCode, 4> dc{};
    if (!lauf.mcu_mit_dc(dc)) return false;
    BitStelle bei = z.stelle;
    for (int c = 0; c < aufbau.komponenten; ++c) {
        const DcCode& d = dc[static_cast<std::size_t>(c)];
        // For the first component bei is at d.anfang already. Before each later one, the rest of
        // the component before it is copied: its AC codes and further blocks.
        if (!(w.kopieren(daten, groesse, bei, d.anfang) == d.anfang)) return false;
        // The value itself is the difference to a predictor of 0: a predictor of 120 and a
        // difference of -20 give 100 to code.
        const std::int64_t wert = z.praediktor[static_cast<std::size_t>(c)] + d.differenz;
        if (wert < -32767 || wert > 32767) return false;
        const HuffTabelle& t =
            aufbau.dc_tabellen[static_cast<std::size_t>(aufbau.scan[static_cast<std::size_t>(c)].dc)];
        // The file's table may have no code for the new, often larger category. On false w can
        // hold part of the MCU already.
        if (!w.dc(t, static_cast<int>(wert))) return false;
        bei = d.ende;
    }
    // The rest of the last component is not in w yet; the caller copies it from here.
    weiter = bei;
    return true;
}

std::uint64_t bitabstand(const std::uint8_t* daten, BitStelle von, BitStelle bis) {
    std::uint64_t bytes = 0;
    for (std::size_t p = von.byte; p < bis.byte; ++bytes)
        p += daten[p] == 0xFF ? 2 : 1;
    // From byte 10, bit 6 to byte 12, bit 2 without 0xFF between: 16 + 2 - 6 = 12 bits.
    return 8 * bytes + static_cast<std::uint64_t>(bis.bit) - static_cast<std::uint64_t>(von.bit);
}
