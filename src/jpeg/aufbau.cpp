#include "jpeg/aufbau.h"

#include "jpeg/bitleser.h"

#include <algorithm>

namespace {

int wort(const std::uint8_t* p) {
    return p[0] << 8 | p[1];
}

// Reads a DHT segment's tables into the aufbau; false for a malformed one.
bool dht_lesen(const std::uint8_t* p, int laenge, JpegAufbau& a) {
    while (laenge > 0) {
        if (laenge < 17) return false;
        const int klasse = p[0] >> 4, nummer = p[0] & 15;
        if (klasse > 1 || nummer > 3) return false;
        int n = 0;
        for (int i = 1; i <= 16; ++i)
            n += p[i];
        if (n > 256 || 17 + n > laenge) return false;
        auto t = huff_tabelle_bauen(p + 1, p + 17, klasse == 0);
        if (!t) return false;
        (klasse == 0 ? a.dc_tabellen : a.ac_tabellen)[static_cast<std::size_t>(nummer)] = std::move(*t);
        p += 17 + n;
        laenge -= 17 + n;
    }
    return true;
}

// Notes the quantisation tables a DQT segment defines in the bit mask definiert; false for a malformed one.
bool dqt_lesen(const std::uint8_t* p, int laenge, int& definiert) {
    while (laenge > 0) {
        const int genauigkeit = p[0] >> 4, nummer = p[0] & 15;
        const int groesse = 1 + 64 * (genauigkeit + 1);
        if (genauigkeit > 1 || nummer > 3 || groesse > laenge) return false;
        definiert |= 1 << nummer;
        p += groesse;
        laenge -= groesse;
    }
    return true;
}

// Whether every component of the frame has its quantisation table: libjpeg stops on a missing one only when
// decoding starts, after the photo's memory is taken.
bool tabellen_da(const JpegAufbau& a, const std::array<std::array<int, 3>, 4>& rahmen, int definiert) {
    for (int i = 0; i < a.komponenten; ++i) {
        const int nummer = rahmen[static_cast<std::size_t>(i)][2];
        if (nummer > 3 || !(definiert >> nummer & 1)) return false;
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
    a.hoehe_stelle = stelle + 1;
    if (a.hoehe == 0 || a.breite == 0 || (a.komponenten != 1 && a.komponenten != 3)) return false;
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
    // the count is a byte of the segment too: never read before the length says it is there
    if (laenge < 1) return false;
    const int n = p[0];
    if (a.komponenten == 0 || n != a.komponenten || laenge != 4 + 2 * n) return false;
    if (p[1 + 2 * n] != 0 || p[2 + 2 * n] != 63 || p[3 + 2 * n] != 0) return false;
    int gesehen = 0;
    for (int i = 0; i < n; ++i) {
        int index = -1;
        for (int j = 0; j < a.komponenten; ++j)
            if (kennung[static_cast<std::size_t>(j)] == p[1 + 2 * i]) index = j;
        if (index < 0 || (gesehen >> index & 1)) return false;
        gesehen |= 1 << index;
        ScanKomponente& k = a.scan[static_cast<std::size_t>(i)];
        k.index = index;
        k.h = rahmen[static_cast<std::size_t>(index)][0];
        k.v = rahmen[static_cast<std::size_t>(index)][1];
        k.dc = p[2 + 2 * i] >> 4;
        k.ac = p[2 + 2 * i] & 15;
        if (k.dc > 3 || k.ac > 3) return false;
        HuffTabelle& dc = a.dc_tabellen[static_cast<std::size_t>(k.dc)];
        HuffTabelle& ac = a.ac_tabellen[static_cast<std::size_t>(k.ac)];
        if (!dc.definiert || !ac.definiert) return false;
        // the lookups only now, once for each table the scan uses
        if (dc.einzeln.empty()) huff_nachschlagen_bauen(dc);
        if (ac.einzeln.empty()) huff_nachschlagen_bauen(ac);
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
    a.mcus_pro_zeile = (a.breite + a.mcu_breite - 1) / a.mcu_breite;
    a.mcu_zeilen = (a.hoehe + a.mcu_hoehe - 1) / a.mcu_hoehe;
    return true;
}

// Walks the header's segments from the start of the image up to and including the scan's, handing each to
// segment (marker, its body, the body's offset, the offset after it), which may stop the walk by returning
// false. The offset right after the scan's segment; 0 when the groesse bytes end first; none when they are
// no JPEG header or segment refused one.
template <class Segment>
std::optional<std::size_t> segmente_ablaufen(const std::uint8_t* daten, std::size_t groesse,
                                             Segment segment) {
    if (groesse < 2) return 0;
    if (daten[0] != 0xFF || daten[1] != 0xD8) return std::nullopt;
    std::size_t i = 2;
    for (;;) {
        if (i + 4 > groesse) return 0;
        if (daten[i] != 0xFF) return std::nullopt;
        const int marker = daten[i + 1];
        // no segment may stand before the scan but one with a length
        if (marker == 0xD9 || ist_restart(daten[i + 1]) || marker == 0xD8 || marker == 0x01)
            return std::nullopt;
        const std::size_t ende = i + 2 + static_cast<std::size_t>(wort(daten + i + 2));
        if (ende < i + 4) return std::nullopt;
        if (!segment(marker, daten + i + 4, i + 4, ende)) return std::nullopt;
        if (marker == 0xDA) return ende;
        i = ende;
    }
}

} // namespace

std::optional<std::size_t> kopf_ende(const std::uint8_t* daten, std::size_t groesse) {
    return segmente_ablaufen(daten, groesse,
                             [](int, const std::uint8_t*, std::size_t, std::size_t) { return true; });
}

std::optional<JpegAufbau> aufbau_lesen(const std::uint8_t* daten, std::size_t groesse) {
    JpegAufbau a;
    std::array<std::array<int, 3>, 4> rahmen{};
    std::array<int, 4> kennung{};
    bool sof = false;
    int quant = 0;
    const auto segment = [&](int marker, const std::uint8_t* p, std::size_t stelle, std::size_t ende) {
        // every segment whole in the bytes there are
        if (ende > groesse) return false;
        const int laenge = static_cast<int>(ende - stelle);
        if (marker == 0xC0 || marker == 0xC1) {
            if (sof || !sof_lesen(p, laenge, stelle, a, rahmen, kennung)) return false;
            sof = true;
            return true;
        }
        if (marker == 0xC4) return dht_lesen(p, laenge, a);
        if (marker == 0xDD) {
            if (laenge != 2) return false;
            a.restart = wort(p);
            return true;
        }
        if (marker == 0xDB) return dqt_lesen(p, laenge, quant);
        if (marker == 0xDA)
            return sof && sos_lesen(p, laenge, a, rahmen, kennung) && mcus_bestimmen(a) &&
                   tabellen_da(a, rahmen, quant);
        // other frames, arithmetic coding, DNL, stray markers: not for the walk
        return marker == 0xFE || (marker >= 0xE0 && marker <= 0xEF);
    };
    const std::optional<std::size_t> ende = segmente_ablaufen(daten, groesse, segment);
    if (!ende || *ende == 0) return std::nullopt;
    a.scan_anfang = *ende;
    return a;
}

void hoehe_setzen(const JpegAufbau& aufbau, std::uint8_t* kopf, int hoehe) {
    kopf[aufbau.hoehe_stelle] = static_cast<std::uint8_t>(hoehe >> 8);
    kopf[aufbau.hoehe_stelle + 1] = static_cast<std::uint8_t>(hoehe & 0xFF);
}

std::vector<std::uint8_t> band_kopf(const JpegAufbau& aufbau, const std::uint8_t* daten, int hoehe) {
    std::vector<std::uint8_t> kopf(daten, daten + aufbau.scan_anfang);
    hoehe_setzen(aufbau, kopf.data(), hoehe);
    return kopf;
}
