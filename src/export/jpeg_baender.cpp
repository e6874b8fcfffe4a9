#include "export/jpeg_baender.h"

#include "export/jpeg_naht.h"
#include "export/jpeg_schreiben.h"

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
    StromKopf kopf;
    // the unstuffed entropy-coded data inside strom
    std::size_t bytes = 0;
    BandLauf lauf;
    bool gut = false;
    bool gestartet = false;
};

const std::uint8_t* daten_von(const Band& b) {
    return reinterpret_cast<const std::uint8_t*>(b.strom->constData()) + b.kopf.daten_anfang;
}

// Encodes the band's rows and walks its entropy data; sets gut when all of it is as the join needs.
void band_bearbeiten(const PixmapSicht& bild, Band& b) {
    PixmapSicht teil = bild;
    teil.daten = bild.zeile(b.y0);
    teil.hoehe = b.hoehe;
    try {
        b.strom = jpeg_einzeln_kodieren(teil);
    } catch (const std::bad_alloc&) {
        // nothing may leave a thread: the band counts as failed
    }
    if (!b.strom) return;
    auto* d = reinterpret_cast<std::uint8_t*>(b.strom->data());
    const std::size_t n = static_cast<std::size_t>(b.strom->size());
    if (!strom_kopf_lesen(d, n, b.kopf) || n < b.kopf.daten_anfang + 2) return;
    if (d[n - 2] != 0xFF || d[n - 1] != 0xD9) return;
    b.bytes = entstopfen(d + b.kopf.daten_anfang, n - 2 - b.kopf.daten_anfang);
    if (b.bytes == SIZE_MAX) return;
    b.gut = band_ablaufen(b.kopf, d + b.kopf.daten_anfang, b.bytes, b.lauf);
}

// Runs band 0 here and the others on threads of their own (or here, when no thread starts); all end here.
void baender_bearbeiten(const PixmapSicht& bild, std::vector<Band>& baender) {
    std::vector<std::thread> helfer;
    helfer.reserve(baender.size());
    for (std::size_t i = 1; i < baender.size(); ++i) {
        try {
            helfer.emplace_back(band_bearbeiten, std::cref(bild), std::ref(baender[i]));
            baender[i].gestartet = true;
        } catch (const std::system_error&) {
        }
    }
    band_bearbeiten(bild, baender[0]);
    for (std::size_t i = 1; i < baender.size(); ++i)
        if (!baender[i].gestartet) band_bearbeiten(bild, baender[i]);
    for (std::thread& t : helfer)
        t.join();
}

// Whether band b's headers are band 0's but for the height, so its codes mean the same.
bool gleiche_koepfe(const Band& b, const Band& erstes) {
    const std::size_t n = erstes.kopf.daten_anfang;
    const std::size_t h = erstes.kopf.hoehe_stelle;
    const char* p = b.strom->constData();
    const char* q = erstes.strom->constData();
    return b.kopf.daten_anfang == n && b.kopf.hoehe_stelle == h && std::memcmp(p, q, h) == 0 &&
           std::memcmp(p + h + 2, q + h + 2, n - h - 2) == 0;
}

// Band b's bits after the previous band's: the first DC value of each component now coded against the
// previous band's last one. Frees the band's stream afterwards.
bool band_anfuegen(Band& b, const std::array<int, 3>* vorher, BitSchreiber& schreiber) {
    const std::uint8_t* d = daten_von(b);
    std::uint64_t pos = 0;
    if (vorher) {
        for (std::size_t c = 0; c < 3; ++c) {
            schreiber.kopieren(d, b.bytes, pos, b.lauf.dc_anfang[c]);
            const HuffmanTabelle& t = b.kopf.dc[static_cast<std::size_t>(b.kopf.dc_nummer[c])];
            if (!schreiber.dc_schreiben(t, b.lauf.erster_dc[c] - (*vorher)[c])) return false;
            pos = b.lauf.dc_ende[c];
        }
    }
    schreiber.kopieren(d, b.bytes, pos, b.lauf.bits);
    b.strom.reset();
    return schreiber.gut();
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
    std::memcpy(anfang, erstes.strom->constData(), erstes.kopf.daten_anfang);
    anfang[erstes.kopf.hoehe_stelle] = static_cast<std::uint8_t>(bild.hoehe >> 8);
    anfang[erstes.kopf.hoehe_stelle + 1] = static_cast<std::uint8_t>(bild.hoehe);
    BitSchreiber schreiber(anfang + erstes.kopf.daten_anfang, anfang + strom.size() - 2);
    std::array<int, 3> vorher{};
    for (std::size_t i = 0; i < baender.size(); ++i) {
        const std::array<int, 3> letzter = baender[i].lauf.letzter_dc;
        if (!band_anfuegen(baender[i], i ? &vorher : nullptr, schreiber)) return std::nullopt;
        vorher = letzter;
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
