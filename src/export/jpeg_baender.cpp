#include "export/jpeg_baender.h"

#include "export/jpeg_naht.h"
#include "export/jpeg_schreiben.h"
#include "workspace/jpeg_entropie.h"

#include <cstring>
#include <jpeglib.h>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Rows of one MCU row: the encoder's defaults sample the chroma at half height. A band of whole MCU rows
// gets no padding at its bottom, so its blocks are those of the whole picture.
constexpr int mcu_hoehe = 16;

// One band: its rows, its stream and what the join needs of it.
struct Band {
    int y0 = 0;
    int hoehe = 0;
    std::optional<QByteArray> strom;
    std::optional<JpegAufbau> aufbau;
    // the first DC code of each component (bands after the first), where the data ends, the last DC values
    std::array<DcCode, 4> erste_dc{};
    BitStelle ende;
    std::array<std::int64_t, 4> letzte_dc{};
    bool gut = false;
    bool gestartet = false;
};

const std::uint8_t* bytes_von(const Band& b) {
    return reinterpret_cast<const std::uint8_t*>(b.strom->constData());
}

// Whether the bits after ende up to the end marker are the encoder's padding: one bits, and no more.
bool nur_fuellbits(const std::uint8_t* d, std::size_t n, BitStelle ende) {
    std::size_t p = ende.byte;
    if (ende.bit) {
        const unsigned maske = (1u << (8 - ende.bit)) - 1;
        if (p >= n || (d[p] & maske) != maske) return false;
        p += d[p] == 0xFF ? 2 : 1;
    }
    return p + 2 == n && d[p] == 0xFF && d[p + 1] == 0xD9;
}

// Walks the band's entropy data: the first DC codes, where it ends, the last DC values.
bool band_ablaufen(Band& b, bool erstes) {
    const std::uint8_t* d = bytes_von(b);
    const std::size_t n = static_cast<std::size_t>(b.strom->size());
    b.aufbau = aufbau_lesen(d, n);
    if (!b.aufbau || b.aufbau->komponenten != 3 || b.aufbau->restart != 0) return false;
    EntropieLauf lauf(*b.aufbau, d, n);
    const std::int64_t mcus = static_cast<std::int64_t>(b.aufbau->mcus_pro_zeile) * b.aufbau->mcu_zeilen;
    if (!erstes && !lauf.mcu_mit_dc(b.erste_dc)) return false;
    if (!lauf.mcus(mcus - lauf.mcu())) return false;
    const MkuZustand z = lauf.zustand();
    b.ende = z.stelle;
    b.letzte_dc = z.praediktor;
    return !lauf.gestoppt() && nur_fuellbits(d, n, b.ende);
}

// Encodes the band's rows and walks its entropy data; sets gut when all of it is as the join needs.
void band_bearbeiten(const PixmapSicht& bild, Band& b, bool erstes) {
    PixmapSicht teil = bild;
    teil.daten = bild.zeile(b.y0);
    teil.hoehe = b.hoehe;
    try {
        b.strom = jpeg_einzeln_kodieren(teil);
        b.gut = b.strom && band_ablaufen(b, erstes);
    } catch (const std::bad_alloc&) {
        // nothing may leave a thread: the band counts as failed
    }
}

// Runs band 0 here and the others on threads of their own (or here, when no thread starts); all end here.
void baender_bearbeiten(const PixmapSicht& bild, std::vector<Band>& baender) {
    std::vector<std::thread> helfer;
    helfer.reserve(baender.size());
    for (std::size_t i = 1; i < baender.size(); ++i) {
        try {
            helfer.emplace_back(band_bearbeiten, std::cref(bild), std::ref(baender[i]), false);
            baender[i].gestartet = true;
        } catch (const std::system_error&) {
        }
    }
    band_bearbeiten(bild, baender[0], true);
    for (std::size_t i = 1; i < baender.size(); ++i)
        if (!baender[i].gestartet) band_bearbeiten(bild, baender[i], false);
    for (std::thread& t : helfer)
        t.join();
}

// Whether band b's headers are band 0's but for the height, so its codes mean the same.
bool gleiche_koepfe(const Band& b, const Band& erstes) {
    const std::size_t n = erstes.aufbau->scan_anfang;
    const std::size_t h = erstes.aufbau->hoehe_stelle;
    const std::uint8_t* p = bytes_von(b);
    const std::uint8_t* q = bytes_von(erstes);
    return b.aufbau->scan_anfang == n && b.aufbau->hoehe_stelle == h && std::memcmp(p, q, h) == 0 &&
           std::memcmp(p + h + 2, q + h + 2, n - h - 2) == 0;
}

// Band b's bits after the previous band's: the first DC value of each component now coded against the
// previous band's last one (none before the first band). Frees the band's stream afterwards.
bool band_anfuegen(Band& b, const std::array<std::int64_t, 4>* vorher, NahtSchreiber& schreiber) {
    const std::uint8_t* d = bytes_von(b);
    const std::size_t n = static_cast<std::size_t>(b.strom->size());
    const JpegAufbau& a = *b.aufbau;
    BitStelle von{a.scan_anfang, 0};
    if (vorher) {
        for (std::size_t c = 0; c < 3; ++c) {
            const DcCode& erster = b.erste_dc[c];
            if (!schreiber.kopieren(d, n, von, erster.anfang)) return false;
            const std::int64_t differenz = erster.differenz - (*vorher)[c];
            const HuffTabelle& t = a.dc_tabellen[static_cast<std::size_t>(a.scan[c].dc)];
            if (differenz < -2047 || differenz > 2047 || !schreiber.dc(t, static_cast<int>(differenz)))
                return false;
            von = erster.ende;
        }
    }
    if (!schreiber.kopieren(d, n, von, b.ende)) return false;
    b.strom.reset();
    return true;
}

// The headers of band 0 with the whole height, the bands' bits one after the other, the end marker.
std::optional<QByteArray> verbinden(const PixmapSicht& bild, std::vector<Band>& baender) {
    const Band& erstes = baender[0];
    for (const Band& b : baender)
        if (!b.gut || !gleiche_koepfe(b, erstes)) return std::nullopt;
    QByteArray strom;
    try {
        strom = QByteArray(static_cast<qsizetype>(jpeg_puffer_groesse(bild)), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    auto* anfang = reinterpret_cast<std::uint8_t*>(strom.data());
    const std::size_t kopf = erstes.aufbau->scan_anfang;
    const std::size_t hoehe_stelle = erstes.aufbau->hoehe_stelle;
    std::memcpy(anfang, bytes_von(erstes), kopf);
    anfang[hoehe_stelle] = static_cast<std::uint8_t>(bild.hoehe >> 8);
    anfang[hoehe_stelle + 1] = static_cast<std::uint8_t>(bild.hoehe);
    NahtSchreiber schreiber(anfang + kopf, anfang + strom.size() - 2);
    std::array<std::int64_t, 4> vorher{};
    for (std::size_t i = 0; i < baender.size(); ++i) {
        const std::array<std::int64_t, 4> letzte = baender[i].letzte_dc;
        if (!band_anfuegen(baender[i], i ? &vorher : nullptr, schreiber)) return std::nullopt;
        vorher = letzte;
    }
    schreiber.auffuellen();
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
    if (baender < 2 || mcu_zeilen < baender) return std::nullopt;
    std::vector<Band> teile;
    try {
        teile.resize(static_cast<std::size_t>(baender));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    int y = 0;
    for (int i = 0; i < baender; ++i) {
        const int zeilen = mcu_zeilen / baender + (i < mcu_zeilen % baender ? 1 : 0);
        teile[static_cast<std::size_t>(i)].y0 = y;
        teile[static_cast<std::size_t>(i)].hoehe = i + 1 < baender ? zeilen * mcu_hoehe : bild.hoehe - y;
        y += zeilen * mcu_hoehe;
    }
    baender_bearbeiten(bild, teile);
    return verbinden(bild, teile);
}
