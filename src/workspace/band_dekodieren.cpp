#include "workspace/band_dekodieren.h"

#include "jpeg/bandstrom.h"
#include "jpeg/lauf.h"
#include "jpeg/marker.h"
#include "platform/faeden.h"
#include "workspace/jpeg_fehler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>

namespace {

// What the walk to a band start costs per MCU row, relative to decoding the row: a band that starts later
// gets fewer rows. The walk's share is measured (kadrino_bench lauf, CPU time: 0.24 to 0.26 on 24 and
// 100 MP photos at quality 90 and 95); the search for restart markers only looks for 0xFF bytes and costs
// next to nothing.
constexpr double lauf_anteil = 0.25;
constexpr double such_anteil = 0.02;

std::int64_t jetzt_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// libjpeg's source: a band's stream, handed over piece by piece.
struct BandQuelle {
    // first, so that libjpeg's pointer to it is a pointer to the whole
    jpeg_source_mgr pub;
    BandStrom* strom;
};

boolean fuellen(j_decompress_ptr info) {
    auto& q = *reinterpret_cast<BandQuelle*>(info->src);
    const BandStrom::Teil t = q.strom->naechstes();
    q.pub.next_input_byte = t.bytes;
    q.pub.bytes_in_buffer = t.anzahl;
    return TRUE;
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

void quelle_einrichten(BandQuelle& q, BandStrom& strom) {
    q.pub.init_source = anfangen;
    q.pub.fill_input_buffer = fuellen;
    q.pub.skip_input_data = ueberspringen;
    q.pub.resync_to_restart = jpeg_resync_to_restart;
    q.pub.term_source = beenden;
    q.pub.next_input_byte = nullptr;
    q.pub.bytes_in_buffer = 0;
    q.strom = &strom;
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

// Creates a decompressor with its error trap set first: libjpeg reports a failed allocation while creating
// it through the trap too.
bool dekompressor_anlegen(jpeg_decompress_struct& info, Fehlerfalle& fehler) {
    info.err = fehlerfalle_einrichten(fehler);
    if (setjmp(fehler.sprung)) return false;
    jpeg_create_decompress(&info);
    return true;
}

// Whether a band's decode must stop: a warning (a restart marker out of place, data the decoder did not
// expect), a piece of its stream that did not end where it should, or another band's failure.
bool band_gescheitert(const Fehlerfalle& fehler, const BandStrom* strom, const std::atomic<bool>& abbruch) {
    return fehler.warnungen != 0 || (strom && !strom->gut()) || abbruch.load(std::memory_order_relaxed);
}

// Decodes a band through info (its source set; its header read already when kopf_gelesen): the context rows
// into kratz, the band's rows into the pixmap, one MCU row at a time, so that a failed band stops within a
// row. The last band's decoder goes on to the end marker, which it must meet with no data left over (beyond
// the few bytes libjpeg's bit buffer takes ahead), so a stream that went wrong below the last band's start
// shows. False
// on a fatal error, any warning after the header, a piece of strom (if any) that went wrong, or when another
// band failed.
bool band_zeilen(jpeg_decompress_struct& info, Fehlerfalle& fehler, const JpegAufbau& a, const Band& b,
                 const Ausgabe& aus, std::uint8_t* kratz, BandZiel& ziel, bool kopf_gelesen,
                 const BandStrom* strom, bool letzter, const std::atomic<bool>& abbruch) {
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
    // an MCU row is at most 32 pixel rows high
    constexpr JDIMENSION hoechstens = 32;
    const JDIMENSION stapel = std::min(static_cast<JDIMENSION>(a.mcu_hoehe), hoechstens);
    JSAMPROW zeilen[hoechstens];
    int gemacht = -1;
    while (info.output_scanline < ziel_zeilen) {
        if (band_gescheitert(fehler, strom, abbruch)) return false;
        const JDIMENSION rest = ziel_zeilen - info.output_scanline;
        const JDIMENSION anzahl = rest < stapel ? rest : stapel;
        for (JDIMENSION i = 0; i < anzahl; ++i) {
            const int z = static_cast<int>(info.output_scanline + i);
            zeilen[i] = z < b.kontext
                            ? kratz + static_cast<std::size_t>(z) * aus.abstand
                            : aus.pixel + static_cast<std::size_t>(b.anfang + z - b.kontext) * aus.abstand;
        }
        jpeg_read_scanlines(&info, zeilen, anzahl);
        // rows made from a stream gone wrong are not announced
        if (band_gescheitert(fehler, strom, abbruch)) return false;
        const int fertig = static_cast<int>(info.output_scanline) - b.kontext;
        if (fertig > 0) ziel.bandzeilen(b.anfang, b.anfang + fertig, gemacht);
    }
    if (letzter) jpeg_finish_decompress(&info);
    return !band_gescheitert(fehler, strom, abbruch);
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
    // each band's context rows, kept for the check after all bands are in
    std::vector<std::vector<std::uint8_t>> kratz;
    // each band's pieces and the time their checks took
    std::vector<std::int64_t> stuecke;
    std::vector<std::int64_t> stueck_ns;
    std::vector<char> stuecke_gut;
    // the first fault any band met
    std::atomic<BandAblehnung> grund{BandAblehnung::Keine};
};

// Keeps grund as the reason unless a band met a fault before (the others then stop for that one).
bool scheitern(Auftrag& au, BandAblehnung grund) {
    BandAblehnung keine = BandAblehnung::Keine;
    au.grund.compare_exchange_strong(keine, grund);
    return false;
}

void staffel_abbrechen(Staffel& st) {
    {
        const std::lock_guard<std::mutex> sperre(st.sperre);
        st.abbruch = true;
    }
    st.signal.notify_all();
}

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
    if (!z) return std::nullopt;
    {
        const std::lock_guard<std::mutex> sperre(st.sperre);
        st.zustand[k] = *z;
        st.bereit[k] = 1;
    }
    st.signal.notify_all();
    return z;
}

// Band k (k >= 1): its start, its stream, its decompressor; true when its rows are the file's and every
// piece of its stream checked out.
bool band_faden(Auftrag& au, std::size_t k, const std::atomic<bool>& abbruch) {
    const std::optional<MkuZustand> z = start_finden(au, k);
    if (!z) return scheitern(au, BandAblehnung::Lauf);
    const Band& b = au.baender[k];
    const JpegAufbau& a = *au.aufbau;
    BandStrom strom(a, au.daten, au.groesse, au.stueck);
    if (!strom.beginnen(b.hoehe, *z, static_cast<std::int64_t>(b.start_zeile) * a.mcus_pro_zeile))
        return scheitern(au, BandAblehnung::Anfangscode);
    au.kratz[k].resize(static_cast<std::size_t>(b.kontext) * au.aus.abstand);
    BandQuelle q{};
    quelle_einrichten(q, strom);
    jpeg_decompress_struct info{};
    Fehlerfalle fehler{};
    bool gut = dekompressor_anlegen(info, fehler);
    if (gut) {
        info.src = &q.pub;
        gut = band_zeilen(info, fehler, a, b, au.aus, au.kratz[k].data(), *au.ziel, false, &strom,
                          k + 1 == au.baender.size(), abbruch);
    }
    jpeg_destroy_decompress(&info);
    au.stuecke[k] = strom.stuecke();
    au.stueck_ns[k] = strom.pruef_ns();
    au.stuecke_gut[k] = strom.gut() ? 1 : 0;
    if (!strom.gut()) return scheitern(au, BandAblehnung::Stueck);
    return gut || scheitern(au, BandAblehnung::Dekodierung);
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

// The rows that band k decoded again as its context equal band k - 1's own rows. The first rows of a
// context may differ where the upsampler blends with the row above, which a band's first row lacks.
bool kontext_gleich(const Auftrag& au, BandBericht& bericht) {
    const int auslassen = au.aufbau->mcu_hoehe > 8 ? au.aufbau->mcu_hoehe / 8 : 0;
    for (std::size_t k = 1; k < au.baender.size(); ++k) {
        const Band& b = au.baender[k];
        for (int z = std::min(auslassen, b.kontext); z < b.kontext; ++z) {
            const std::uint8_t* doppelt = au.kratz[k].data() + static_cast<std::size_t>(z) * au.aus.abstand;
            const std::uint8_t* eigen =
                au.aus.pixel + static_cast<std::size_t>(b.anfang - b.kontext + z) * au.aus.abstand;
            ++bericht.kontextzeilen;
            if (std::memcmp(doppelt, eigen, au.aus.abstand) != 0) return false;
        }
    }
    return true;
}

// Runs band 0 on this thread through info0 (its header read) and the others through the thread runner; true
// when every band succeeded and every check held.
bool alle_baender(Auftrag& au, jpeg_decompress_struct& info0, Fehlerfalle& fehler0, BandBericht& bericht) {
    const int anzahl = static_cast<int>(au.baender.size());
    const bool gelungen = gemeinsam_ausfuehren(
        anzahl,
        [&](int k, const std::atomic<bool>& abbruch) {
            if (k == 0)
                return band_zeilen(info0, fehler0, *au.aufbau, au.baender[0], au.aus, nullptr, *au.ziel, true,
                                   nullptr, false, abbruch) ||
                       scheitern(au, BandAblehnung::Dekodierung);
            return band_faden(au, static_cast<std::size_t>(k), abbruch);
        },
        [&] { staffel_abbrechen(au.staffel); });
    for (std::size_t k = 0; k < au.baender.size(); ++k) {
        bericht.stuecke += au.stuecke[k];
        bericht.stueck_ns += au.stueck_ns[k];
        if (!au.stuecke_gut[k]) bericht.stuecke_gut = false;
    }
    if (!gelungen) {
        bericht.grund = au.grund.load();
        return false;
    }
    const std::int64_t anfang = jetzt_ns();
    bericht.kontext_gut = kontext_gleich(au, bericht);
    bericht.kontext_ns = jetzt_ns() - anfang;
    if (!bericht.kontext_gut) bericht.grund = BandAblehnung::Kontext;
    return bericht.kontext_gut;
}

bool baender_versuchen(const std::uint8_t* daten, std::size_t groesse, const JpegAufbau& a, BandEinteilung e,
                       BandZiel& ziel, std::vector<int>& grenzen, BandBericht& bericht) {
    if (e.baender < 2 || e.stueck < 1 || a.scan_anfang > groesse) {
        bericht.grund = BandAblehnung::KeineAnfaenge;
        return false;
    }
    if (!scan_endet_sauber(a, daten, groesse)) {
        bericht.grund = BandAblehnung::ScanEnde;
        return false;
    }
    // with restart markers, bands start (less their context row) where a marker starts an MCU row
    const int raster = a.restart > 0 ? a.restart / std::gcd(a.restart, a.mcus_pro_zeile) : 1;
    const std::vector<int> starts =
        zeilen_planen(a.mcu_zeilen, e.baender, a.restart > 0 ? such_anteil : lauf_anteil, raster);
    if (starts.empty()) {
        bericht.grund = BandAblehnung::KeineAnfaenge;
        return false;
    }

    Auftrag au{daten, groesse, &a, baender_legen(a, starts), {}, &ziel, e.stueck, {}, {}, {}, {}, {}};
    au.staffel.zustand.resize(starts.size());
    au.staffel.bereit.assign(starts.size(), 0);
    au.kratz.resize(starts.size());
    au.stuecke.assign(starts.size(), 0);
    au.stueck_ns.assign(starts.size(), 0);
    au.stuecke_gut.assign(starts.size(), 1);

    jpeg_decompress_struct info{};
    Fehlerfalle fehler{};
    bool gelungen = false;
    std::uint8_t* pixel = nullptr;
    if (dekompressor_anlegen(info, fehler)) pixel = kopf_und_anlegen(info, fehler, daten, groesse, a, ziel);
    if (pixel) {
        au.aus = Ausgabe{static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                         info.output_components, pixel,
                         static_cast<std::size_t>(info.output_width) *
                             static_cast<std::size_t>(info.output_components)};
        gelungen = alle_baender(au, info, fehler, bericht);
    } else {
        bericht.grund = BandAblehnung::Dekodierung;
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
    std::optional<JpegAufbau> aufbau;
    try {
        aufbau = aufbau_lesen(daten, groesse);
    } catch (const std::bad_alloc&) {
        aufbau.reset();
    }
    if (!aufbau) {
        if (e.bericht) *e.bericht = BandBericht{BandAblehnung::NichtGelesen};
        return false;
    }
    return baender_dekodieren(daten, groesse, *aufbau, e, ziel, grenzen);
}

bool baender_dekodieren(const std::uint8_t* daten, std::size_t groesse, const JpegAufbau& aufbau,
                        BandEinteilung e, BandZiel& ziel, std::vector<int>& grenzen) {
    BandBericht bericht;
    bool gelungen = false;
    try {
        gelungen = baender_versuchen(daten, groesse, aufbau, e, ziel, grenzen, bericht);
    } catch (const std::bad_alloc&) {
        // the plan's few vectors: without memory for them, one decoder
        gelungen = false;
        bericht.grund = BandAblehnung::Speicher;
    }
    if (e.bericht) *e.bericht = bericht;
    return gelungen;
}

const char* ablehnung_text(BandAblehnung grund) {
    switch (grund) {
    case BandAblehnung::Keine:
        return "in Bändern";
    case BandAblehnung::NichtGelesen:
        return "nicht für Bänder gelesen (kein Baseline-Huffman mit einem Scan, oder über der "
               "Speichergrenze)";
    case BandAblehnung::ScanEnde:
        return "nach dem Scan ein anderer Marker als das Ende";
    case BandAblehnung::KeineAnfaenge:
        return "keine Bandanfänge (zu wenige MCU-Zeilen, oder kein Restart-Intervall beginnt nahe einem "
               "Bandanfang "
               "eine Zeile)";
    case BandAblehnung::Lauf:
        return "der Lauf oder die Restart-Suche zu einem Bandanfang scheiterte";
    case BandAblehnung::Anfangscode:
        return "die ersten DC-Werte eines Bands ließen sich nicht neu kodieren (Kategorie fehlt in der "
               "DC-Tabelle)";
    case BandAblehnung::Dekodierung:
        return "ein Band-Dekoder meldete einen Fehler oder eine Warnung, oder endete nicht am Endmarker";
    case BandAblehnung::Stueck:
        return "ein Stück eines Bandstroms endete nicht, wo es sollte";
    case BandAblehnung::Kontext:
        return "Kontextzeilen weichen von den Zeilen des Bands darüber ab";
    case BandAblehnung::Speicher:
        return "kein Speicher für den Plan";
    }
    return "";
}

std::uint64_t band_speicher(const JpegAufbau& a, BandEinteilung e) {
    const auto abstand = static_cast<std::uint64_t>(a.breite) * static_cast<std::uint64_t>(a.komponenten);
    // a piece stuffed at worst, the header, the scratch rows, and the decompressor's own rows and tables
    const std::uint64_t je_band = 2 * static_cast<std::uint64_t>(e.stueck) + 8192 + a.scan_anfang +
                                  7 * static_cast<std::uint64_t>(a.mcu_hoehe) * abstand +
                                  (std::uint64_t{256} << 10);
    return static_cast<std::uint64_t>(std::max(e.baender, 1)) * je_band;
}
