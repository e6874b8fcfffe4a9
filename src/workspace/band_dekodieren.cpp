#include "workspace/band_dekodieren.h"

#include "jpeg/bandstrom.h"
#include "jpeg/lauf.h"
#include "jpeg/marker.h"
#include "platform/faeden.h"
#include "workspace/band_anfaenge.h"
#include "workspace/jpeg_fehler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <mutex>
#include <new>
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

// One band: its rows in the pixmap and the MCU rows its stream covers. Set by the band's own thread once its
// start is chosen; ende once the next band's is.
struct Band {
    // rows of the photo this band owns
    int anfang = 0, ende = 0;
    // MCU row its stream starts at (one above anfang's row, for all bands but the first)
    int start_zeile = 0;
    // rows of context above anfang, and the height its stream declares
    int kontext = 0, hoehe = 0;
    // MCUs up to the first restart marker, when the stream starts inside a restart interval; else 0
    int erstes_intervall = 0;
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

// Where a band's choice of start stands. The choice is made once, by whichever thread needs it first: the
// band's own, or the band above's when it reaches its earliest end before (helper threads that will not
// start leave bands to run one after the other on one thread).
enum class Stand : char { Offen, InArbeit, Fertig, Gescheitert };

// Band starts handed from thread to thread: band k's choice walks on from band k - 1's.
struct Staffel {
    std::mutex sperre;
    std::condition_variable signal;
    std::vector<Wahl> wahl;
    std::vector<Stand> stand;
    bool abbruch = false;
};

// Everything the band threads share.
struct Auftrag {
    const std::uint8_t* daten;
    std::size_t groesse;
    const JpegAufbau* aufbau;
    std::vector<Band> baender;
    std::vector<Fenster> fenster;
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

// Band k's choice of start (k >= 1), made here or by another thread; none on a fault (its reason kept) or
// an abort.
std::optional<Wahl> wahl_holen(Auftrag& au, std::size_t k) {
    Staffel& st = au.staffel;
    {
        std::unique_lock<std::mutex> sperre(st.sperre);
        st.signal.wait(sperre, [&] { return st.stand[k] != Stand::InArbeit || st.abbruch; });
        if (st.abbruch || st.stand[k] == Stand::Gescheitert) return std::nullopt;
        if (st.stand[k] == Stand::Fertig) return st.wahl[k];
        st.stand[k] = Stand::InArbeit;
    }
    // band 0's choice is made before any thread starts
    const std::optional<Wahl> vorher = wahl_holen(au, k - 1);
    std::optional<Wahl> w;
    if (vorher) {
        BandAblehnung grund = BandAblehnung::Keine;
        w = anfang_waehlen(*au.aufbau, au.daten, au.groesse, au.fenster[k], *vorher, grund);
        if (!w) scheitern(au, grund);
    }
    {
        const std::lock_guard<std::mutex> sperre(st.sperre);
        st.stand[k] = w ? Stand::Fertig : Stand::Gescheitert;
        if (w) st.wahl[k] = *w;
    }
    st.signal.notify_all();
    return w;
}

// Band k's end, from band k + 1's choice.
bool ende_festlegen(Auftrag& au, std::size_t k) {
    const std::optional<Wahl> w = wahl_holen(au, k + 1);
    if (!w) return false;
    au.baender[k].ende = w->anfang * au.aufbau->mcu_hoehe;
    return true;
}

// Band k's rows and stream from its choice: it declares rows down to one MCU row below the latest end the
// next band's choice may give it.
void band_setzen(Auftrag& au, std::size_t k, const Wahl& w) {
    const JpegAufbau& a = *au.aufbau;
    Band& b = au.baender[k];
    const bool letzter = k + 1 == au.baender.size();
    b.anfang = w.anfang * a.mcu_hoehe;
    b.start_zeile = w.anfang - 1;
    b.kontext = a.mcu_hoehe;
    b.ende = letzter ? a.hoehe : 0;
    const int unten = letzter ? a.hoehe : (au.fenster[k + 1].bis + 1) * a.mcu_hoehe;
    b.hoehe = std::min(unten, a.hoehe) - b.start_zeile * a.mcu_hoehe;
    b.erstes_intervall = w.erstes_intervall;
}

// Whether the last band's decoder, at the end marker, left over only the byte of one bits its stream made
// before it (a decoder that needs none of its bits does not read it, and calls it extraneous): its one
// warning. Anything else left over means the stream went wrong.
bool nur_einsbyte_uebrig(const Fehlerfalle& fehler, const BandStrom* strom) {
    return fehler.warnungen == 1 && fehler.letzte_warnung == JWRN_EXTRANEOUS_DATA &&
           fehler.letzte_zahl == 2 && strom && strom->einsbyte_am_ende();
}

// Decodes band k through info (its source set; its header read already when kopf_gelesen): the context rows
// into kratz, the band's rows into the pixmap, one MCU row at a time, so that a failed band stops within a
// row. A band but the last decodes up to the earliest start the next band may choose, then learns its end
// from that band's choice. The last band's decoder goes on to the end marker, which it must meet with no
// data left over (beyond the few bytes libjpeg's bit buffer takes ahead), so a stream that went wrong below
// the last band's start shows. False on a fatal error, any warning after the header, a piece of strom (if
// any) that went wrong, or when another band failed.
bool band_zeilen(Auftrag& au, std::size_t k, jpeg_decompress_struct& info, Fehlerfalle& fehler,
                 std::uint8_t* kratz, bool kopf_gelesen, const BandStrom* strom,
                 const std::atomic<bool>& abbruch) {
    if (setjmp(fehler.sprung)) return false;
    const JpegAufbau& a = *au.aufbau;
    const Band& b = au.baender[k];
    const Ausgabe& aus = au.aus;
    const bool letzter = k + 1 == au.baender.size();
    if (!kopf_gelesen) {
        jpeg_read_header(&info, TRUE);
        if (!passt(info, a, b.hoehe) || !ausgabe_festlegen(info) ||
            static_cast<int>(info.output_width) != aus.breite)
            return false;
    }
    fehler.warnungen = 0;
    // a stream that starts inside a restart interval meets its first marker after the rest of that
    // interval: libjpeg counts an interval down from restart_interval, which it reads as decoding starts
    // and again at each marker
    if (b.erstes_intervall > 0) info.restart_interval = static_cast<unsigned>(b.erstes_intervall);
    jpeg_start_decompress(&info);
    info.restart_interval = static_cast<unsigned>(a.restart);
    // an MCU row is at most 32 pixel rows high
    constexpr JDIMENSION hoechstens = 32;
    const JDIMENSION stapel = std::min(static_cast<JDIMENSION>(a.mcu_hoehe), hoechstens);
    JSAMPROW zeilen[hoechstens];
    int gemacht = -1;
    // up to the earliest end the next band's choice may give, then to the end it gives
    const int frueh = letzter ? b.ende : au.fenster[k + 1].von * a.mcu_hoehe;
    auto ziel_zeilen = static_cast<JDIMENSION>(b.kontext + frueh - b.anfang);
    bool offen = !letzter;
    for (;;) {
        if (info.output_scanline >= ziel_zeilen) {
            if (!offen) break;
            offen = false;
            if (!ende_festlegen(au, k)) return false;
            ziel_zeilen = static_cast<JDIMENSION>(b.kontext + b.ende - b.anfang);
            continue;
        }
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
        if (fertig > 0) au.ziel->bandzeilen(b.anfang, b.anfang + fertig, gemacht);
    }
    if (letzter) {
        jpeg_finish_decompress(&info);
        if (nur_einsbyte_uebrig(fehler, strom)) fehler.warnungen = 0;
    }
    return !band_gescheitert(fehler, strom, abbruch);
}

// Band k (k >= 1): its start, its stream, its decompressor; true when its rows are the file's and every
// piece of its stream checked out.
bool band_faden(Auftrag& au, std::size_t k, const std::atomic<bool>& abbruch) {
    const std::optional<Wahl> w = wahl_holen(au, k);
    if (!w) return false;
    band_setzen(au, k, *w);
    const Band& b = au.baender[k];
    const JpegAufbau& a = *au.aufbau;
    BandStrom strom(a, au.daten, au.groesse, au.stueck);
    if (!strom.beginnen(b.hoehe, w->zustand, static_cast<std::int64_t>(b.start_zeile) * a.mcus_pro_zeile))
        return scheitern(au, BandAblehnung::Anfangscode);
    if (w->intervall_ende) strom.intervall_ende(*w->intervall_ende);
    au.kratz[k].resize(static_cast<std::size_t>(b.kontext) * au.aus.abstand);
    BandQuelle q{};
    quelle_einrichten(q, strom);
    jpeg_decompress_struct info{};
    Fehlerfalle fehler{};
    bool gut = dekompressor_anlegen(info, fehler);
    if (gut) {
        info.src = &q.pub;
        gut = band_zeilen(au, k, info, fehler, au.kratz[k].data(), false, &strom, abbruch);
    }
    jpeg_destroy_decompress(&info);
    au.stuecke[k] = strom.stuecke();
    au.stueck_ns[k] = strom.pruef_ns();
    au.stuecke_gut[k] = strom.gut() ? 1 : 0;
    if (!strom.gut()) return scheitern(au, BandAblehnung::Stueck);
    return gut || scheitern(au, BandAblehnung::Dekodierung);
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
                return band_zeilen(au, 0, info0, fehler0, nullptr, true, nullptr, abbruch) ||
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
    const std::vector<int> starts =
        zeilen_planen(a.mcu_zeilen, e.baender, a.restart > 0 ? such_anteil : lauf_anteil);
    if (starts.empty()) {
        bericht.grund = BandAblehnung::KeineAnfaenge;
        return false;
    }

    Auftrag au{daten,
               groesse,
               &a,
               std::vector<Band>(starts.size()),
               fenster_legen(starts, a.mcu_zeilen),
               {},
               &ziel,
               e.stueck,
               {},
               {},
               {},
               {},
               {}};
    // band 0 starts at the scan's start; its decoder is the file's own, with the photo's height
    au.staffel.wahl.assign(starts.size(), erste_wahl(a));
    au.staffel.stand.assign(starts.size(), Stand::Offen);
    au.staffel.stand[0] = Stand::Fertig;
    au.baender[0].hoehe = a.hoehe;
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
        return "keine Bandanfänge (zu wenige MCU-Zeilen)";
    case BandAblehnung::Lauf:
        return "der Lauf oder die Restart-Suche zu einem Bandanfang scheiterte";
    case BandAblehnung::Anfangscode:
        return "die ersten DC-Werte eines Bands ließen sich nicht neu kodieren (Kategorie fehlt in der "
               "DC-Tabelle, und sie hat keinen Platz für sie)";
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
