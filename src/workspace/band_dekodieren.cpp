#include "workspace/band_dekodieren.h"

#include "workspace/jpeg_entropie.h"
#include "workspace/jpeg_fehler.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>

namespace {

// What the walk to a band start costs per MCU row, relative to decoding the row: a band that starts later
// gets fewer rows. The walk's share is measured (CPU time) on a 24-megapixel 4:2:0 photo at quality 90; the
// search for restart markers only looks for 0xFF bytes and costs next to nothing.
constexpr double lauf_anteil = 0.45;
constexpr double such_anteil = 0.02;

// The stream one band's decompressor reads: the headers, then the entropy data from the band's start.
struct BandQuelle {
    // first, so that libjpeg's pointer to it is a pointer to the whole
    jpeg_source_mgr pub;
    enum class Stufe { Kopf, Bits, Umnummern, Rest, Ende };
    const std::uint8_t* daten = nullptr;
    std::size_t groesse = 0;
    // bytes of the file made into the stream at a time, while the decompressor reads
    std::size_t stueck = std::size_t{1} << 16;
    std::vector<std::uint8_t> kopf;
    Stufe stufe = Stufe::Kopf;
    Stufe nach_kopf = Stufe::Rest;
    // Bits: the first MCU re-emitted in schreiber, the copy goes on at weiter
    BitSchreiber schreiber;
    BitStelle weiter;
    // Umnummern and Rest: the next byte; restart markers renumbered down by verschiebung
    std::size_t pos = 0;
    int verschiebung = 0;
    bool nach_ff = false;
    std::vector<std::uint8_t> puffer;
};

boolean geben(BandQuelle& q, const std::uint8_t* p, std::size_t n) {
    q.pub.next_input_byte = p;
    q.pub.bytes_in_buffer = n;
    return TRUE;
}

// The next piece of the band's stream; at the end an end marker, as often as libjpeg asks.
boolean fuellen(j_decompress_ptr info) {
    auto& q = *reinterpret_cast<BandQuelle*>(info->src);
    static const std::uint8_t ende[2] = {0xFF, 0xD9};
    for (;;) {
        switch (q.stufe) {
        case BandQuelle::Stufe::Kopf:
            q.stufe = q.nach_kopf;
            return geben(q, q.kopf.data(), q.kopf.size());
        case BandQuelle::Stufe::Bits: {
            const BitStelle bis{q.weiter.byte + q.stueck, 0};
            const BitStelle e = q.schreiber.kopieren(q.daten, q.groesse, q.weiter, bis);
            q.weiter = e;
            if (!(e == bis)) {
                // a marker or the file's end: padded as an encoder pads, then the file's bytes from there
                q.schreiber.auffuellen();
                q.pos = std::min(e.byte, q.groesse);
                q.stufe = BandQuelle::Stufe::Rest;
            }
            q.puffer.swap(q.schreiber.bytes());
            q.schreiber.bytes().clear();
            if (q.puffer.empty()) continue;
            return geben(q, q.puffer.data(), q.puffer.size());
        }
        case BandQuelle::Stufe::Umnummern: {
            const std::size_t n = std::min(q.stueck, q.groesse - q.pos);
            q.puffer.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                std::uint8_t b = q.daten[q.pos + i];
                if (q.nach_ff && b >= 0xD0 && b <= 0xD7)
                    b = static_cast<std::uint8_t>(0xD0 | ((b - 0xD0 - q.verschiebung) & 7));
                q.nach_ff = q.daten[q.pos + i] == 0xFF;
                q.puffer[i] = b;
            }
            q.pos += n;
            if (q.pos >= q.groesse) q.stufe = BandQuelle::Stufe::Ende;
            if (n == 0) continue;
            return geben(q, q.puffer.data(), n);
        }
        case BandQuelle::Stufe::Rest:
            q.stufe = BandQuelle::Stufe::Ende;
            if (q.pos < q.groesse) return geben(q, q.daten + q.pos, q.groesse - q.pos);
            continue;
        case BandQuelle::Stufe::Ende:
            return geben(q, ende, 2);
        }
    }
}

void anfangen(j_decompress_ptr) {}

void ueberspringen(j_decompress_ptr info, long anzahl) {
    if (anzahl <= 0) return;
    auto n = static_cast<std::size_t>(anzahl);
    jpeg_source_mgr& q = *info->src;
    while (n > q.bytes_in_buffer) {
        n -= q.bytes_in_buffer;
        fuellen(info);
    }
    q.next_input_byte += n;
    q.bytes_in_buffer -= n;
}

void beenden(j_decompress_ptr) {}

void quelle_einrichten(BandQuelle& q) {
    q.pub.init_source = anfangen;
    q.pub.fill_input_buffer = fuellen;
    q.pub.skip_input_data = ueberspringen;
    q.pub.resync_to_restart = jpeg_resync_to_restart;
    q.pub.term_source = beenden;
    q.pub.next_input_byte = nullptr;
    q.pub.bytes_in_buffer = 0;
}

// One band: its rows in the pixmap and the MCU rows its stream covers.
struct Band {
    // rows of the photo this band owns
    int anfang = 0, ende = 0;
    // MCU row its stream starts at (one above anfang's row, for all bands but the first)
    int start_zeile = 0;
    // rows of context above anfang, and the height its stream declares
    int kontext = 0, hoehe = 0;
};

// The picture's geometry as the band decoders write it.
struct Ausgabe {
    int breite = 0, hoehe = 0, kanaele = 0;
    std::uint8_t* pixel = nullptr;
    std::size_t abstand = 0;
};

// Whether a decompressor's header is the one the walk read.
bool passt(const jpeg_decompress_struct& info, const JpegAufbau& a, int hoehe) {
    return !info.progressive_mode && !info.arith_code && info.num_components == a.komponenten &&
           static_cast<int>(info.image_width) == a.breite && static_cast<int>(info.image_height) == hoehe &&
           info.restart_interval == static_cast<unsigned>(a.restart);
}

// Reads the original's header, checks it against the walk's, and takes the pixmap: with setjmp, so nothing
// here has a destructor.
std::uint8_t* kopf_und_anlegen(jpeg_decompress_struct& info, Fehlerfalle& fehler, const std::uint8_t* daten,
                               std::size_t groesse, const JpegAufbau& a, JpegZiel& ziel) {
    if (setjmp(fehler.sprung)) return nullptr;
    jpeg_mem_src(&info, daten, static_cast<unsigned long>(groesse));
    jpeg_read_header(&info, TRUE);
    if (!passt(info, a, a.hoehe) || !ausgabe_festlegen(info)) return nullptr;
    return ziel.anlegen(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                        info.num_components);
}

// Decodes a band through info (its source set; its header read already when kopf_gelesen): the context rows
// into kratz, the band's rows into the pixmap. False on a fatal error or any warning after the header.
bool band_zeilen(jpeg_decompress_struct& info, Fehlerfalle& fehler, const JpegAufbau& a, const Band& b,
                 const Ausgabe& aus, std::uint8_t* kratz, BandZiel& ziel, bool kopf_gelesen) {
    if (setjmp(fehler.sprung)) return false;
    if (!kopf_gelesen) {
        jpeg_read_header(&info, TRUE);
        if (!passt(info, a, b.hoehe) || !ausgabe_festlegen(info) ||
            static_cast<int>(info.output_width) != aus.breite)
            return false;
    }
    fehler.warnungen = 0;
    jpeg_start_decompress(&info);
    const auto ziel_zeilen = static_cast<JDIMENSION>(b.kontext + b.ende - b.anfang);
    constexpr JDIMENSION stapel = 16;
    JSAMPROW zeilen[stapel];
    int gemacht = -1;
    while (info.output_scanline < ziel_zeilen) {
        const JDIMENSION rest = ziel_zeilen - info.output_scanline;
        const JDIMENSION anzahl = rest < stapel ? rest : stapel;
        for (JDIMENSION i = 0; i < anzahl; ++i) {
            const int z = static_cast<int>(info.output_scanline + i);
            zeilen[i] = z < b.kontext
                            ? kratz + static_cast<std::size_t>(z) * aus.abstand
                            : aus.pixel + static_cast<std::size_t>(b.anfang + z - b.kontext) * aus.abstand;
        }
        jpeg_read_scanlines(&info, zeilen, anzahl);
        const int fertig = static_cast<int>(info.output_scanline) - b.kontext;
        if (fertig > 0) ziel.bandzeilen(b.anfang, b.anfang + fertig, gemacht);
    }
    return fehler.warnungen == 0;
}

// First MCU row of each band: bands starting later (after a longer walk) get fewer rows, so all end together.
// Band starts less one must be multiples of raster (restart boundaries at row starts). Fewer than two bands:
// empty.
std::vector<int> zeilen_planen(int mcu_zeilen, int baender, double anteil, int raster) {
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
        const int s = static_cast<int>(std::lround(wunsch / raster)) * raster;
        if (s < 1 || s + 1 <= starts.back() || s + 1 > mcu_zeilen - 1) continue;
        starts.push_back(s + 1);
    }
    if (starts.size() < 2) return {};
    return starts;
}

// Whether the first marker after the scan's data, restart markers aside, is the end: then the one decoder
// finds nothing after the rows, and neither need the bands.
bool endet_sauber(const JpegAufbau& a, const std::uint8_t* daten, std::size_t groesse) {
    std::size_t p = a.scan_anfang;
    while (p + 1 < groesse) {
        const void* f = std::memchr(daten + p, 0xFF, groesse - p - 1);
        if (!f) return false;
        p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(f) - daten);
        const std::uint8_t m = daten[p + 1];
        if (m == 0xD9) return true;
        if (m != 0x00 && (m < 0xD0 || m > 0xD7)) return false;
        p += 2;
    }
    return false;
}

// Band starts handed from thread to thread: band k's thread walks on from band k - 1's start.
struct Staffel {
    std::mutex sperre;
    std::condition_variable signal;
    std::vector<MkuZustand> zustand;
    std::vector<char> bereit;
    bool abbruch = false;
};

// Everything the band threads share.
struct Auftrag {
    const std::uint8_t* daten;
    std::size_t groesse;
    const JpegAufbau* aufbau;
    std::vector<Band> baender;
    Ausgabe aus;
    BandZiel* ziel;
    std::size_t stueck;
    Staffel staffel;
    std::vector<char> gelungen;
};

// The state at band k's first stream MCU, walked on from band k - 1's; none on a fault or an abort.
std::optional<MkuZustand> start_finden(Auftrag& au, std::size_t k) {
    const JpegAufbau& a = *au.aufbau;
    Staffel& st = au.staffel;
    MkuZustand von{BitStelle{a.scan_anfang, 0}, {}};
    std::int64_t von_mcu = 0;
    if (k > 1) {
        std::unique_lock<std::mutex> sperre(st.sperre);
        st.signal.wait(sperre, [&] { return st.bereit[k - 1] || st.abbruch; });
        if (st.abbruch) return std::nullopt;
        von = st.zustand[k - 1];
        von_mcu = static_cast<std::int64_t>(au.baender[k - 1].start_zeile) * a.mcus_pro_zeile;
    }
    const std::int64_t bis_mcu = static_cast<std::int64_t>(au.baender[k].start_zeile) * a.mcus_pro_zeile;
    std::optional<MkuZustand> z;
    if (a.restart > 0) {
        const auto p = restart_suchen(a, au.daten, au.groesse, von.stelle.byte, von_mcu, bis_mcu);
        if (p) z = MkuZustand{BitStelle{*p, 0}, {}};
    } else {
        EntropieLauf lauf(a, au.daten, au.groesse, von, von_mcu);
        if (lauf.mcus(bis_mcu - von_mcu)) z = lauf.zustand();
    }
    {
        const std::lock_guard<std::mutex> sperre(st.sperre);
        if (z) {
            st.zustand[k] = *z;
            st.bereit[k] = 1;
        } else {
            st.abbruch = true;
        }
    }
    st.signal.notify_all();
    return z;
}

// Sets the band's stream up from its start state: restart markers renumbered, or the first DC codes
// re-emitted.
bool quelle_bauen(const Auftrag& au, const Band& b, const MkuZustand& z, BandQuelle& q) {
    const JpegAufbau& a = *au.aufbau;
    q.daten = au.daten;
    q.groesse = au.groesse;
    q.kopf = band_kopf(a, au.daten, b.hoehe);
    // room for a piece with every byte stuffed, so nothing is allocated while libjpeg reads
    q.stueck = au.stueck;
    q.puffer.reserve(2 * q.stueck + 64);
    q.schreiber.bytes().reserve(2 * q.stueck + 64);
    const std::int64_t mcu = static_cast<std::int64_t>(b.start_zeile) * a.mcus_pro_zeile;
    if (a.restart > 0) {
        q.pos = z.stelle.byte;
        q.verschiebung = static_cast<int>((mcu / a.restart) & 7);
        q.nach_kopf = q.verschiebung == 0 ? BandQuelle::Stufe::Rest : BandQuelle::Stufe::Umnummern;
        return true;
    }
    q.nach_kopf = BandQuelle::Stufe::Bits;
    return band_anfang(a, au.daten, au.groesse, z, mcu, q.schreiber, q.weiter);
}

// Band k (k >= 1) on its own thread: its start, its stream, its decompressor.
void band_faden(Auftrag& au, std::size_t k) {
    const std::optional<MkuZustand> z = start_finden(au, k);
    if (!z) return;
    const Band& b = au.baender[k];
    BandQuelle q;
    std::vector<std::uint8_t> kratz;
    try {
        if (!quelle_bauen(au, b, *z, q)) return;
        kratz.resize(static_cast<std::size_t>(b.kontext) * au.aus.abstand);
    } catch (const std::bad_alloc&) {
        return;
    }
    quelle_einrichten(q);
    jpeg_decompress_struct info{};
    Fehlerfalle fehler{};
    info.err = fehlerfalle_einrichten(fehler);
    jpeg_create_decompress(&info);
    info.src = &q.pub;
    au.gelungen[k] = band_zeilen(info, fehler, *au.aufbau, b, au.aus, kratz.data(), *au.ziel, false);
    jpeg_destroy_decompress(&info);
}

// The bands from their first MCU rows.
std::vector<Band> baender_legen(const JpegAufbau& a, const std::vector<int>& starts) {
    std::vector<Band> baender(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        Band& b = baender[k];
        b.anfang = starts[k] * a.mcu_hoehe;
        b.ende = k + 1 < starts.size() ? starts[k + 1] * a.mcu_hoehe : a.hoehe;
        b.start_zeile = k == 0 ? 0 : starts[k] - 1;
        b.kontext = b.anfang - b.start_zeile * a.mcu_hoehe;
        // one MCU row below the band for the upsampler, unless the photo ends first
        const int unten = k + 1 < starts.size() ? (starts[k + 1] + 1) * a.mcu_hoehe : a.hoehe;
        b.hoehe = std::min(unten, a.hoehe) - b.start_zeile * a.mcu_hoehe;
    }
    return baender;
}

// Starts the helper threads, decodes band 0 on this one, joins them all; true when every band succeeded.
bool alle_baender(Auftrag& au, jpeg_decompress_struct& info0, Fehlerfalle& fehler0) {
    std::vector<std::thread> faeden;
    bool gestartet = true;
    for (std::size_t k = 1; k < au.baender.size(); ++k) {
        try {
            faeden.emplace_back(band_faden, std::ref(au), k);
        } catch (const std::system_error&) {
            gestartet = false;
            {
                const std::lock_guard<std::mutex> sperre(au.staffel.sperre);
                au.staffel.abbruch = true;
            }
            au.staffel.signal.notify_all();
            break;
        }
    }
    if (gestartet)
        au.gelungen[0] =
            band_zeilen(info0, fehler0, *au.aufbau, au.baender[0], au.aus, nullptr, *au.ziel, true);
    for (std::thread& f : faeden)
        f.join();
    return gestartet && std::all_of(au.gelungen.begin(), au.gelungen.end(), [](char g) { return g != 0; });
}

} // namespace

namespace {

bool baender_versuchen(const std::uint8_t* daten, std::size_t groesse, BandEinteilung e, BandZiel& ziel,
                       std::vector<int>& grenzen) {
    if (e.baender < 2 || e.stueck < 1) return false;
    const std::optional<JpegAufbau> aufbau = aufbau_lesen(daten, groesse);
    if (!aufbau || !endet_sauber(*aufbau, daten, groesse)) return false;
    const JpegAufbau& a = *aufbau;
    // with restart markers, bands start (less their context row) where a marker starts an MCU row
    const int raster = a.restart > 0 ? a.restart / std::gcd(a.restart, a.mcus_pro_zeile) : 1;
    const std::vector<int> starts =
        zeilen_planen(a.mcu_zeilen, e.baender, a.restart > 0 ? such_anteil : lauf_anteil, raster);
    if (starts.empty()) return false;

    Auftrag au{daten, groesse, &a, baender_legen(a, starts), {}, &ziel, e.stueck, {}, {}};
    au.staffel.zustand.resize(starts.size());
    au.staffel.bereit.assign(starts.size(), 0);
    au.gelungen.assign(starts.size(), 0);

    jpeg_decompress_struct info{};
    Fehlerfalle fehler{};
    info.err = fehlerfalle_einrichten(fehler);
    jpeg_create_decompress(&info);
    bool gelungen = false;
    if (std::uint8_t* pixel = kopf_und_anlegen(info, fehler, daten, groesse, a, ziel)) {
        au.aus = Ausgabe{static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                         info.output_components, pixel,
                         static_cast<std::size_t>(info.output_width) *
                             static_cast<std::size_t>(info.output_components)};
        gelungen = alle_baender(au, info, fehler);
    }
    jpeg_destroy_decompress(&info);
    if (!gelungen) return false;
    grenzen.clear();
    for (const Band& b : au.baender)
        grenzen.push_back(b.anfang);
    grenzen.push_back(a.hoehe);
    return true;
}

} // namespace

bool baender_dekodieren(const std::uint8_t* daten, std::size_t groesse, BandEinteilung e, BandZiel& ziel,
                        std::vector<int>& grenzen) {
    try {
        return baender_versuchen(daten, groesse, e, ziel, grenzen);
    } catch (const std::bad_alloc&) {
        // the plan's few vectors: without memory for them, one decoder
        return false;
    }
}
