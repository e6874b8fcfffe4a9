#include "export/jpeg_baender.h"

#include "export/jpeg_schreiben.h"
#include "jpeg/bitleser.h"
#include "jpeg/bitschreiber.h"
#include "jpeg/lauf.h"
#include "jpeg/marker.h"
#include "platform/faeden.h"

#include <algorithm>
#include <cstring>
#include <jpeglib.h>
#include <new>
#include <vector>

namespace {

// Rows of one MCU row: the encoder's defaults sample the chroma at half height. A band of whole MCU rows
// gets no padding at its bottom, so its blocks are those of the whole picture.
constexpr int mcu_hoehe = 16;

// One band: its own rows, after one MCU row of the previous band (none for the first band) that sets the
// DC predictors as one encoder has them there, so the band's own bits are that encoder's bits.
struct Kodierband {
    // first own row, first row encoded, rows encoded
    int y0 = 0;
    int von = 0;
    int hoehe = 0;
    std::optional<QByteArray> strom;
    std::optional<JpegAufbau> aufbau;
    // where the own rows' bits start and end
    BitStelle anfang;
    std::optional<BitStelle> ende;
    // the bits of the row before the own rows that one encoder writes alike: after the first MCU's DC codes
    BitStelle vorzeile_gleich;
    bool gut = false;
};

const std::uint8_t* bytes_von(const Kodierband& b) {
    return reinterpret_cast<const std::uint8_t*>(b.strom->constData());
}

std::size_t groesse_von(const Kodierband& b) {
    return static_cast<std::size_t>(b.strom->size());
}

// Whether the bits after ende up to the end marker are the encoder's padding: one bits, and no more.
bool nur_fuellbits(const std::uint8_t* d, std::size_t n, BitStelle ende) {
    const std::optional<std::size_t> p = nach_fuellbits(d, n, ende);
    return p && *p + 2 == n && d[*p] == 0xFF && d[*p + 1] == 0xD9;
}

// Walks the row before the own rows to where they start; with ganz, on to the end of the data.
bool band_ablaufen(Kodierband& b, bool ganz) {
    const std::uint8_t* d = bytes_von(b);
    const std::size_t n = groesse_von(b);
    b.aufbau = aufbau_lesen(d, n);
    if (!b.aufbau || b.aufbau->komponenten != 3 || b.aufbau->restart != 0 || b.aufbau->mcu_hoehe != mcu_hoehe)
        return false;
    EntropieLauf lauf(*b.aufbau, d, n);
    if (b.von < b.y0) {
        std::array<DcCode, 4> dc{};
        if (!lauf.mcu_mit_dc(dc) || !lauf.mcus(b.aufbau->mcus_pro_zeile - 1)) return false;
        b.vorzeile_gleich = dc[2].ende;
    }
    b.anfang = b.von < b.y0 ? lauf.zustand().stelle : BitStelle{b.aufbau->scan_anfang, 0};
    if (!ganz) return !lauf.gestoppt();
    const std::int64_t mcus = static_cast<std::int64_t>(b.aufbau->mcus_pro_zeile) * b.aufbau->mcu_zeilen;
    if (!lauf.mcus(mcus - lauf.mcu())) return false;
    b.ende = lauf.zustand().stelle;
    return !lauf.gestoppt() && nur_fuellbits(d, n, *b.ende);
}

// Encodes the band's rows and walks what the join needs; sets gut when all of it is as expected.
void band_bearbeiten(const PixmapSicht& bild, Kodierband& b, bool ganz) {
    PixmapSicht teil = bild;
    teil.daten = bild.zeile(b.von);
    teil.hoehe = b.hoehe;
    try {
        // the first band's array becomes the whole stream: room for all of it
        b.strom = jpeg_einzeln_kodieren(teil, b.von == 0 ? jpeg_puffer_groesse(bild) : 0);
        b.gut = b.strom && band_ablaufen(b, ganz);
    } catch (const std::bad_alloc&) {
        // nothing may leave a thread: the band counts as failed
    }
}

// Runs every band through the thread runner; the last band, the picture's last MCU row alone, is walked to
// its end after the first one, on the same thread.
void baender_bearbeiten(const PixmapSicht& bild, std::vector<Kodierband>& baender) {
    const std::size_t letztes = baender.size() - 1;
    gemeinsam_ausfuehren(static_cast<int>(letztes), [&](int i, const std::atomic<bool>&) {
        band_bearbeiten(bild, baender[static_cast<std::size_t>(i)], false);
        if (i == 0) band_bearbeiten(bild, baender[letztes], true);
        return true;
    });
}

// Whether band b's headers are band 0's but for the height, so its codes mean the same.
bool gleiche_koepfe(const Kodierband& b, const Kodierband& erstes) {
    const std::size_t n = erstes.aufbau->scan_anfang;
    const std::size_t h = erstes.aufbau->hoehe_stelle;
    const std::uint8_t* p = bytes_von(b);
    const std::uint8_t* q = bytes_von(erstes);
    return b.aufbau->scan_anfang == n && b.aufbau->hoehe_stelle == h && std::memcmp(p, q, h) == 0 &&
           std::memcmp(p + h + 2, q + h + 2, n - h - 2) == 0;
}

// The data bit n bits after von, as the reader counts; none when the data ends before.
std::optional<BitStelle> bits_weiter(const std::uint8_t* daten, std::size_t groesse, BitStelle von,
                                     std::uint64_t n) {
    BitLeser l(daten, groesse);
    if (!l.laden(von)) return std::nullopt;
    while (n > 0) {
        l.auffuellen();
        const int k = static_cast<int>(std::min<std::uint64_t>(n, 56));
        if (l.echte_bits() < k) return std::nullopt;
        l.weg(k);
        n -= static_cast<std::uint64_t>(k);
    }
    return l.stelle();
}

// Whether the anzahl data bits of a from pa on are those of b from pb on.
bool bits_gleich(const std::uint8_t* a, std::size_t na, BitStelle pa, const std::uint8_t* b, std::size_t nb,
                 BitStelle pb, std::uint64_t anzahl) {
    BitLeser la(a, na), lb(b, nb);
    if (!la.laden(pa) || !lb.laden(pb)) return false;
    while (anzahl > 0) {
        la.auffuellen();
        lb.auffuellen();
        const int k = static_cast<int>(std::min<std::uint64_t>(anzahl, 56));
        if (la.echte_bits() < k || lb.echte_bits() < k || (la.oben() ^ lb.oben()) >> (64 - k) != 0)
            return false;
        la.weg(k);
        lb.weg(k);
        anzahl -= static_cast<std::uint64_t>(k);
    }
    return true;
}

// Where band b's own bits end, without walking them: its data ends in the bits that the next band's row
// before its own rows holds too, then fewer than eight one bits of padding. Only one length of padding may
// fit; else none, and the band is walked.
std::optional<BitStelle> ende_finden(const Kodierband& b, const Kodierband& naechstes) {
    const BitStelle von = naechstes.vorzeile_gleich;
    const std::uint64_t laenge = bitabstand(bytes_von(naechstes), von, naechstes.anfang);
    // a row of a narrow picture holds too few bits to tell one padding from another: walked instead
    if (laenge < 32) return std::nullopt;
    // the tail of b's data: at least laenge + 8 bits, each data byte at most two bytes in the stream
    const std::uint8_t* q = bytes_von(b);
    const std::size_t n = groesse_von(b);
    const std::size_t ende = n - 2;
    std::size_t anfang = b.anfang.byte + 1;
    if (anfang + 1 >= ende) return std::nullopt;
    const std::size_t noetig = 2 * static_cast<std::size_t>(laenge / 8 + 2);
    if (ende > noetig && ende - noetig > anfang) anfang = ende - noetig;
    if (ist_stopfnull(q, anfang)) ++anfang;
    const BitStelle schwanz{anfang, 0};
    const std::uint64_t gesamt = bitabstand(q, schwanz, BitStelle{ende, 0});
    if (gesamt < laenge) return std::nullopt;
    const std::size_t letztes = ist_stopfnull(q, ende - 1) ? ende - 2 : ende - 1;
    // the earliest start, for the most padding that fits; the others a few bits on from there
    const int meiste = static_cast<int>(std::min<std::uint64_t>(7, gesamt - laenge));
    const std::optional<BitStelle> frueh =
        bits_weiter(q, n, schwanz, gesamt - laenge - static_cast<std::uint64_t>(meiste));
    if (!frueh) return std::nullopt;
    std::optional<BitStelle> gefunden;
    for (int fuell = 0; fuell <= meiste; ++fuell) {
        const BitStelle datenende = fuell == 0 ? BitStelle{ende, 0} : BitStelle{letztes, 8 - fuell};
        // more padding than there are one bits before the end marker: no longer one fits either
        if (!nur_fuellbits(q, n, datenende)) break;
        const std::optional<BitStelle> start =
            bits_weiter(q, n, *frueh, static_cast<std::uint64_t>(meiste - fuell));
        if (!start || !bits_gleich(q, n, *start, bytes_von(naechstes), groesse_von(naechstes), von, laenge))
            continue;
        if (gefunden) return std::nullopt;
        gefunden = datenende;
    }
    return gefunden;
}

// The end of b's data by walking all of it.
std::optional<BitStelle> ende_ablaufen(const Kodierband& b) {
    EntropieLauf lauf(*b.aufbau, bytes_von(b), groesse_von(b));
    const std::int64_t mcus = static_cast<std::int64_t>(b.aufbau->mcus_pro_zeile) * b.aufbau->mcu_zeilen;
    if (!lauf.mcus(mcus)) return std::nullopt;
    const BitStelle ende = lauf.zustand().stelle;
    if (lauf.gestoppt() || !nur_fuellbits(bytes_von(b), groesse_von(b), ende)) return std::nullopt;
    return ende;
}

// Bytes of the join from which mapping their pages on another core pays for starting a thread.
constexpr std::size_t vorab_ab = std::size_t{1} << 20;

// The own bits of every band after the first, one after the other. The array they go to is fresh: its pages
// are mapped on the other core ahead of the copy (each band's bytes are about what they take there).
bool baender_anhaengen(std::vector<Kodierband>& baender, BitSchreiber& schreiber) {
    std::size_t bytes = 0;
    for (std::size_t i = 1; i < baender.size(); ++i)
        bytes += groesse_von(baender[i]);
    const Vorbelegung vorab(schreiber.stelle(), bytes >= vorab_ab ? std::min(bytes, schreiber.platz()) : 0);
    for (std::size_t i = 1; i < baender.size(); ++i) {
        Kodierband& b = baender[i];
        // a join must reach the end it was given: anything short of it is a fault, never a marker
        if (!schreiber.kopieren(bytes_von(b), groesse_von(b), b.anfang, *b.ende).vollstaendig) return false;
        b.strom.reset();
    }
    return true;
}

// The headers of band 0 with the whole height, the bands' own bits one after the other, the end marker.
std::optional<QByteArray> verbinden(const PixmapSicht& bild, std::vector<Kodierband>& baender) {
    const Kodierband& erstes = baender[0];
    for (const Kodierband& b : baender)
        if (!b.gut || !gleiche_koepfe(b, erstes)) return std::nullopt;
    for (std::size_t i = 0; i + 1 < baender.size(); ++i) {
        Kodierband& b = baender[i];
        b.ende = ende_finden(b, baender[i + 1]);
        if (!b.ende) b.ende = ende_ablaufen(b);
        if (!b.ende) return std::nullopt;
    }
    // the stream grows in the first band's array from where its own bits end
    QByteArray strom = std::move(*baender[0].strom);
    baender[0].strom.reset();
    if (static_cast<std::size_t>(strom.capacity()) < jpeg_puffer_groesse(bild)) return std::nullopt;
    strom.resize(strom.capacity());
    auto* anfang = reinterpret_cast<std::uint8_t*>(strom.data());
    hoehe_setzen(*baender[0].aufbau, anfang, bild.hoehe);
    const BitStelle weiter = *baender[0].ende;
    BitSchreiber schreiber(anfang + weiter.byte, anfang + strom.size() - 2);
    if (weiter.bit)
        schreiber.schreiben(static_cast<std::uint32_t>(anfang[weiter.byte] >> (8 - weiter.bit)), weiter.bit);
    if (!baender_anhaengen(baender, schreiber)) return std::nullopt;
    schreiber.mit_einsen_auffuellen();
    if (!schreiber.gut()) return std::nullopt;
    std::uint8_t* ende = schreiber.stelle();
    *ende++ = 0xFF;
    *ende++ = 0xD9;
    strom.truncate(static_cast<qsizetype>(ende - anfang));
    return strom;
}

} // namespace

std::optional<QByteArray> jpeg_baender_kodieren(const PixmapSicht& bild, int baender) {
    if (!bild.daten || bild.breite <= 0 || bild.hoehe <= 0 || (bild.kanaele != 1 && bild.kanaele != 3))
        return std::nullopt;
    if (bild.breite > JPEG_MAX_DIMENSION || bild.hoehe > JPEG_MAX_DIMENSION) return std::nullopt;
    const int mcu_zeilen = (bild.hoehe + mcu_hoehe - 1) / mcu_hoehe;
    if (baender < 2 || mcu_zeilen < baender + 1) return std::nullopt;
    std::vector<Kodierband> teile;
    try {
        teile.resize(static_cast<std::size_t>(baender) + 1);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // the last MCU row is a band of its own, so only it has to be walked to its end
    const int zeilen = mcu_zeilen - 1;
    int y = 0;
    for (int i = 0; i <= baender; ++i) {
        Kodierband& b = teile[static_cast<std::size_t>(i)];
        const int eigene = i < baender ? zeilen / baender + (i < zeilen % baender ? 1 : 0) : 1;
        b.y0 = y;
        b.von = i ? y - mcu_hoehe : 0;
        b.hoehe = i < baender ? y + eigene * mcu_hoehe - b.von : bild.hoehe - b.von;
        y += eigene * mcu_hoehe;
    }
    try {
        baender_bearbeiten(bild, teile);
        return verbinden(bild, teile);
    } catch (const std::bad_alloc&) {
        // no helper thread runs any more: they start only after the one allocation that may fail
        return std::nullopt;
    }
}
