// Timings of the program's own intake and export cores against libjpeg itself on generated photo-like files.
// Whole intakes run as kadrino_einlesen (beside this program), which loads no Qt, as djpeg loads none.
//
//   kadrino_bench                        the whole run, printed as a table
//   kadrino_bench nur TEIL...            only these parts of it: photos by key (12mp, 24mp, 24mp-prog, 100mp,
//                                        24mp-422, 12mp-rst, 24mp-rst4), the sections export, zeichnen, lauf,
//                                        and laeufe=N to cap every count of runs
//   kadrino_bench einlesen FOTO [baender=N] [ppm=DATEI] [spur]
//                                        one intake (decode and display copy), headless; in N bands (1: one
//                                        decoder) instead of the program's own choice, and the decoded photo
//                                        written as PPM (P6, or P5 for grey) to compare with djpeg -pnm
//   kadrino_bench export FOTO X Y B H MAXB MAXH ZIEL [baender=N]
//                                        one intake, then one save of a rectangle; with baender the stream
//                                        from N encoders (1: one) and the intake by one decoder, so the file
//                                        shows the encoder alone
//   kadrino_bench erzeugen ZIEL B H [progressiv | 422] [q=N] [rst=zeile | rst=N]
//                                        a photo-like JPEG to measure with (4:2:0 at quality 90 unless told)
//   kadrino_bench seiten MIB             writing fresh pixmap memory once, then again (the cost of first
//   touch)
//   kadrino_bench frisch MIB             the first touch of freed memory after pauses of 0 to 8 s (on a
//                                        virtual machine, the host may take freed pages back)
//   kadrino_bench waermen MIB            touch MIB and end: the next process finds pages the host backs
//   kadrino_bench lauf FOTO... [laeufe=N]
//                                        the entropy walk over the whole scan against libjpeg's whole decode
//                                        of the same file in memory, alternately, in thread CPU time: their
//                                        share p bounds what bands can gain (two bands: 1/(2-p) of one
//                                        decoder); "nur lauf" does it on the 24 MP, 24 MP 4:2:2 and 100 MP
//                                        photos

#include "einlesen_befehl.h"
#include "export/datei_ersetzen.h"
#include "export/export_kern.h"
#include "jpeg/aufbau.h"
#include "jpeg/lauf.h"
#include "platform/system.h"
#include "platform/zeichnen.h"
#include "workspace/band_dekodieren.h"
#include "workspace/einlesen_kern.h"
#include "workspace/jpeg_lesen.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <jpeglib.h>
#include <limits>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Uhr = std::chrono::steady_clock;

double millisekunden(Uhr::time_point a, Uhr::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> werte) {
    std::sort(werte.begin(), werte.end());
    const std::size_t n = werte.size();
    return n % 2 ? werte[n / 2] : (werte[n / 2 - 1] + werte[n / 2]) / 2;
}

// A cheap, reproducible random source (xorshift64*).
struct Zufall {
    std::uint64_t z;
    std::uint32_t operator()() {
        z ^= z >> 12;
        z ^= z << 25;
        z ^= z >> 27;
        return static_cast<std::uint32_t>((z * 2685821657736338717ull) >> 32);
    }
};

// Value noise on a grid of zelle pixels, smoothly interpolated: the texture of surfaces in a photo.
struct Rauschfeld {
    int zelle;
    int spalten;
    std::vector<float> gitter;

    Rauschfeld(int breite, int hoehe, int zelle_, std::uint64_t saat) : zelle(zelle_) {
        spalten = breite / zelle + 2;
        const int zeilen = hoehe / zelle + 2;
        gitter.resize(static_cast<std::size_t>(spalten * zeilen));
        Zufall z{saat};
        for (float& g : gitter)
            g = static_cast<float>(z() % 2001) / 1000.0f - 1.0f;
    }
    float operator()(int x, int y) const {
        const int gx = x / zelle;
        const int gy = y / zelle;
        const float fx = static_cast<float>(x % zelle) / static_cast<float>(zelle);
        const float fy = static_cast<float>(y % zelle) / static_cast<float>(zelle);
        const float* g = gitter.data() + gy * spalten + gx;
        const float oben = g[0] + (g[1] - g[0]) * fx;
        const float unten = g[spalten] + (g[spalten + 1] - g[spalten]) * fx;
        return oben + (unten - oben) * fy;
    }
};

// Fills one RGB row of a photo-like picture: smooth light and colour, textures at two scales, sensor noise.
class Motiv {
  public:
    Motiv(int breite, int hoehe)
        : b_(breite), h_(hoehe), grob_(breite, hoehe, 97, 1),
          fein_(breite, hoehe, 5, 2), zufall_{0x9E3779B97F4A7C15ull} {}

    void zeile(int y, std::uint8_t* ziel) {
        const float v = static_cast<float>(y) / static_cast<float>(h_);
        for (int x = 0; x < b_; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(b_);
            // sky-to-ground light with a warm and a cool region
            const float licht = 150.0f + 70.0f * std::sin(3.1f * u + 1.3f * v) * std::cos(2.3f * v);
            const float grob = grob_(x, y) * 38.0f;
            const float fein = fein_(x, y) * 30.0f;
            const float korn = static_cast<float>(static_cast<int>(zufall_() % 29) - 14);
            const float grau = licht + grob + fein + korn;
            // colour varying with the texture, as foliage and sky do
            const float ton = grob * 1.2f;
            const float farbe[3] = {grau + 60.0f * u - 25.0f + ton, grau + 15.0f * v - 0.3f * ton,
                                    grau - 70.0f * u + 35.0f * v - ton};
            for (int c = 0; c < 3; ++c) {
                const float f = farbe[c] + static_cast<float>(static_cast<int>(zufall_() % 7) - 3);
                ziel[3 * x + c] = static_cast<std::uint8_t>(std::clamp(f, 0.0f, 255.0f));
            }
        }
    }

  private:
    int b_, h_;
    Rauschfeld grob_, fein_;
    Zufall zufall_;
};

// How a generated photo is encoded: the layouts camera and phone files have.
struct Kodierung {
    bool progressiv = false;
    // vertical sampling of the luminance: 2 for 4:2:0, 1 for 4:2:2 (both 2 horizontally)
    int luma_v = 2;
    int qualitaet = 90;
    // restart markers every this many MCU rows, or else every this many MCUs; 0 and 0 writes none
    int neustart_zeilen = 0;
    int neustart_mcus = 0;
};

// Writes a generated photo of breite x hoehe as JPEG; false when the file fails.
bool foto_erzeugen(const QString& pfad, int breite, int hoehe, const Kodierung& k) {
    std::FILE* datei = std::fopen(QFile::encodeName(pfad).constData(), "wb");
    if (!datei) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, datei);
    info.image_width = static_cast<JDIMENSION>(breite);
    info.image_height = static_cast<JDIMENSION>(hoehe);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, k.qualitaet, TRUE);
    info.comp_info[0].v_samp_factor = k.luma_v;
    info.restart_in_rows = k.neustart_zeilen;
    info.restart_interval = static_cast<unsigned int>(k.neustart_mcus);
    if (k.progressiv) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    Motiv motiv(breite, hoehe);
    std::vector<std::uint8_t> zeile(static_cast<std::size_t>(breite) * 3);
    JSAMPROW z = zeile.data();
    while (info.next_scanline < info.image_height) {
        motiv.zeile(static_cast<int>(info.next_scanline), zeile.data());
        jpeg_write_scanlines(&info, &z, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(datei) == 0;
}

// Reads every row of a decompressor whose source is set into one reused buffer, default settings, and ends
// it.
void libjpeg_alle_zeilen(jpeg_decompress_struct& info) {
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<std::uint8_t> zeile(static_cast<std::size_t>(info.output_width) * info.output_components);
    JSAMPROW z = zeile.data();
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &z, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

// libjpeg's own streaming decode with default settings into one reused row buffer: the yardstick.
bool libjpeg_dekodieren(const QString& pfad) {
    std::FILE* datei = std::fopen(QFile::encodeName(pfad).constData(), "rb");
    if (!datei) return false;
    jpeg_decompress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, datei);
    libjpeg_alle_zeilen(info);
    std::fclose(datei);
    return true;
}

// libjpeg's whole decode of a file in memory, default settings, rows into one reused buffer.
bool libjpeg_im_speicher(const QByteArray& datei) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(datei.constData()),
                 static_cast<unsigned long>(datei.size()));
    libjpeg_alle_zeilen(info);
    return true;
}

// The walk a band decode does before its band can start, over every MCU of the scan, the header's tables
// built as the band decode builds them; false when the file is not for the walk or the walk fails.
bool ganzer_lauf(const QByteArray& datei) {
    const auto* d = reinterpret_cast<const std::uint8_t*>(datei.constData());
    const auto n = static_cast<std::size_t>(datei.size());
    const std::optional<JpegAufbau> a = aufbau_lesen(d, n);
    if (!a) return false;
    EntropieLauf lauf(*a, d, n);
    return lauf.mcus(static_cast<std::int64_t>(a->mcus_pro_zeile) * a->mcu_zeilen);
}

// libjpeg's own encode of a pixmap at quality 95 into memory, rows handed over straight from the pixmap.
std::size_t libjpeg_kodieren(const Pixmap& bild) {
    jpeg_compress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&info);
    unsigned char* daten = nullptr;
    unsigned long groesse = 0;
    jpeg_mem_dest(&info, &daten, &groesse);
    info.image_width = static_cast<JDIMENSION>(bild.breite);
    info.image_height = static_cast<JDIMENSION>(bild.hoehe);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW z = bild.zeile(static_cast<int>(info.next_scanline));
        jpeg_write_scanlines(&info, &z, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::free(daten);
    return groesse;
}

// The save through the program's core, from the photo to the stream: the save without the file.
std::optional<QByteArray> ausschnitt_kodieren(const Pixmap& foto, int x, int y, int b, int h, int max_b,
                                              int max_h) {
    ExportErgebnis e = export_bild(foto, x, y, b, h, max_b, max_h, einlese_grenze());
    if (e.fehler) return std::nullopt;
    return std::move(e.strom);
}

// Median time of a call over laeufe runs, in milliseconds.
double messen(int laeufe, const std::function<void()>& aufruf) {
    std::vector<double> zeiten;
    for (int i = 0; i < laeufe; ++i) {
        const auto a = Uhr::now();
        aufruf();
        zeiten.push_back(millisekunden(a, Uhr::now()));
    }
    return median(zeiten);
}

// Two calls run alternately, so drift of the machine hits both alike: their medians and the smallest and
// largest ratio of a pair.
struct Paar {
    double eins = 0, zwei = 0, faktor_min = 0, faktor_max = 0;
};

Paar paarweise(int laeufe, const std::function<void()>& eins, const std::function<void()>& zwei) {
    std::vector<double> a, b, faktoren;
    for (int i = 0; i < laeufe; ++i) {
        auto t = Uhr::now();
        eins();
        a.push_back(millisekunden(t, Uhr::now()));
        t = Uhr::now();
        zwei();
        b.push_back(millisekunden(t, Uhr::now()));
        faktoren.push_back(a.back() / b.back());
    }
    return {median(a), median(b), *std::min_element(faktoren.begin(), faktoren.end()),
            *std::max_element(faktoren.begin(), faktoren.end())};
}

double faden_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The walk against libjpeg's decode on one file, alternately, each call timed in this thread's CPU time
// (other load on the machine then counts little): medians with their ranges and p, the median of the pairs'
// ratios with its range.
bool lauf_anteil(const char* name, const QByteArray& datei, int laeufe) {
    std::vector<double> lauf, dekodieren, anteile;
    bool gut = true;
    for (int i = 0; i < laeufe; ++i) {
        double t = faden_ms();
        gut = ganzer_lauf(datei) && gut;
        lauf.push_back(faden_ms() - t);
        t = faden_ms();
        gut = libjpeg_im_speicher(datei) && gut;
        dekodieren.push_back(faden_ms() - t);
        anteile.push_back(lauf.back() / dekodieren.back());
    }
    const auto [lmin, lmax] = std::minmax_element(lauf.begin(), lauf.end());
    const auto [dmin, dmax] = std::minmax_element(dekodieren.begin(), dekodieren.end());
    const auto [amin, amax] = std::minmax_element(anteile.begin(), anteile.end());
    std::printf("%-26s %7.1f (%6.1f-%6.1f) %7.1f (%6.1f-%6.1f) %6.3f (%5.3f-%5.3f)%s\n", name, median(lauf),
                *lmin, *lmax, median(dekodieren), *dmin, *dmax, median(anteile), *amin, *amax,
                gut ? "" : "  (Lauf gescheitert)");
    return gut;
}

void lauf_kopf(int laeufe) {
    double last[3] = {0, 0, 0};
    if (getloadavg(last, 3) > 0) std::printf("Last des Rechners: %.2f (1 min)\n", last[0]);
    std::printf("Lauf gegen libjpeg im Speicher, abwechselnd, %d Paare, Faden-CPU-Zeit (Median, Min-Max)\n",
                laeufe);
    std::printf("%-26s %23s %23s %19s\n", "Foto", "Lauf ms", "libjpeg ms", "p = Lauf/libjpeg");
}

std::string eigenes_programm() {
    std::vector<char> pfad(4096);
    const ssize_t n = readlink("/proc/self/exe", pfad.data(), pfad.size() - 1);
    return n > 0 ? std::string(pfad.data(), static_cast<std::size_t>(n)) : std::string();
}

// Runs this program with the arguments as its own process, its output into the file ausgabe; wall time in ms
// and the peak memory it reported.
struct Prozesslauf {
    bool gut = false;
    double ms = 0;
    // user and system time of the process, all its threads
    double cpu_ms = 0;
    long spitze_kib = -1;
};

// Touches bytes of fresh memory and gives it back to the system.
bool waermen(std::size_t bytes) {
    std::shared_ptr<std::uint8_t> block = speicher_anlegen(bytes);
    if (!block) return false;
    std::memset(block.get(), 1, bytes);
    block.reset();
    pixmap_vorrat_freigeben();
    return true;
}

// KADRINO_SPEICHER=warm|kalt: the state of the machine's free memory before every process of a comparison.
// On a virtual machine with free page reporting, pages freed more than about two seconds ago cost many
// times more at first touch (kadrino_bench frisch): warm gives every process recently freed pages, as a
// machine without it would; kalt waits until the host has taken them back. Unset: as the runs before left it.
const std::string& speicher_zustand() {
    static const std::string zustand = [] {
        const char* z = std::getenv("KADRINO_SPEICHER");
        return std::string(z ? z : "");
    }();
    return zustand;
}

void speicher_vorbereiten() {
    if (speicher_zustand() == "warm") waermen(std::size_t{1} << 30);
    if (speicher_zustand() == "kalt") std::this_thread::sleep_for(std::chrono::seconds(6));
}

// Runs befehl (looked up in PATH) as a process of its own, its output into the file ausgabe.
Prozesslauf starten(const std::vector<std::string>& befehl, const QString& ausgabe) {
    std::vector<char*> argv;
    for (const std::string& a : befehl)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Prozesslauf lauf;
    const QByteArray ausgabe_name = QFile::encodeName(ausgabe);
    posix_spawn_file_actions_t umleitung;
    posix_spawn_file_actions_init(&umleitung);
    posix_spawn_file_actions_addopen(&umleitung, 1, ausgabe_name.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t kind = 0;
    const auto a = Uhr::now();
    const int fehler = posix_spawnp(&kind, argv[0], &umleitung, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&umleitung);
    if (fehler != 0) return lauf;
    int status = 0;
    rusage verbrauch{};
    if (wait4(kind, &status, 0, &verbrauch) != kind) return lauf;
    lauf.ms = millisekunden(a, Uhr::now());
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    lauf.cpu_ms = ms(verbrauch.ru_utime) + ms(verbrauch.ru_stime);
    lauf.gut = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile f(ausgabe);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray text = f.readAll();
        const qsizetype stelle = text.indexOf("Spitze ");
        if (stelle >= 0) lauf.spitze_kib = text.mid(stelle + 7).split(' ').value(0).toLong();
    }
    return lauf;
}

// The intake as a process: kadrino_einlesen from this program's directory, on the photo at pfad.
std::vector<std::string> einlese_prozess(const std::string& pfad) {
    const std::string ich = eigenes_programm();
    return {ich.substr(0, ich.rfind('/') + 1) + "kadrino_einlesen", pfad};
}

// Whole processes against djpeg on the same file, run alternately: medians and the spread of the pairs.
struct Vergleich {
    double eigen = 0, djpeg = 0, faktor = 0, faktor_min = 0, faktor_max = 0;
    double eigen_min = 0, eigen_max = 0;
    // the same for the processor time the processes took, less sensitive to other load on the machine
    double cpu_faktor = 0, cpu_min = 0, cpu_max = 0;
    bool gut = true;
};

Vergleich gegen_befehl(int laeufe, const std::vector<std::string>& eigen,
                       const std::vector<std::string>& anderer, bool gepinnt, const QString& ausgabe) {
    const std::vector<std::string> vorsatz =
        gepinnt ? std::vector<std::string>{"taskset", "-c", "0"} : std::vector<std::string>{};
    std::vector<std::string> a = vorsatz, b = vorsatz;
    a.insert(a.end(), eigen.begin(), eigen.end());
    b.insert(b.end(), anderer.begin(), anderer.end());
    std::vector<double> ta, tb, faktoren, cpu;
    Vergleich v;
    for (int i = 0; i < laeufe; ++i) {
        speicher_vorbereiten();
        const Prozesslauf la = starten(a, ausgabe);
        speicher_vorbereiten();
        const Prozesslauf lb = starten(b, ausgabe);
        v.gut = v.gut && la.gut && lb.gut;
        ta.push_back(la.ms);
        tb.push_back(lb.ms);
        faktoren.push_back(la.ms / lb.ms);
        cpu.push_back(la.cpu_ms / lb.cpu_ms);
    }
    v.eigen = median(ta);
    v.djpeg = median(tb);
    v.faktor = median(faktoren);
    v.faktor_min = *std::min_element(faktoren.begin(), faktoren.end());
    v.faktor_max = *std::max_element(faktoren.begin(), faktoren.end());
    v.eigen_min = *std::min_element(ta.begin(), ta.end());
    v.eigen_max = *std::max_element(ta.begin(), ta.end());
    v.cpu_faktor = median(cpu);
    v.cpu_min = *std::min_element(cpu.begin(), cpu.end());
    v.cpu_max = *std::max_element(cpu.begin(), cpu.end());
    return v;
}

Vergleich gegen_djpeg(int laeufe, const std::vector<std::string>& eigen, const std::string& foto,
                      bool gepinnt, const QString& ausgabe) {
    return gegen_befehl(laeufe, eigen, {"djpeg", "-outfile", "/dev/null", foto}, gepinnt, ausgabe);
}

// What libjpeg's own tools take for the same save: decode to PPM, piped into the encoder at quality 95.
std::vector<std::string> djpeg_cjpeg(const std::string& foto, const std::string& ziel) {
    return {"sh", "-c", "djpeg -ppm \"$0\" | cjpeg -quality 95 -outfile \"$1\"", foto, ziel};
}

void vergleich_drucken(const std::string& messung, const Vergleich& v, const char* ziel) {
    std::printf("%-44s %7.1f (%6.1f-%6.1f) %7.1f %5.2f (%4.2f-%4.2f) %5.2f (%4.2f-%4.2f) %s%s\n",
                messung.c_str(), v.eigen, v.eigen_min, v.eigen_max, v.djpeg, v.faktor, v.faktor_min,
                v.faktor_max, v.cpu_faktor, v.cpu_min, v.cpu_max, ziel, v.gut ? "" : "  (Lauf gescheitert)");
}

// One generated photo of the run: its key for "nur", its layout, the pairs of runs in-process and as whole
// processes (0: none), and the goals of the whole-process ratio on two cores and on one (where it was
// measured before: no slower than then).
struct Testfoto {
    const char* schluessel;
    const char* name;
    int breite, hoehe;
    Kodierung kodierung;
    int laeufe;
    int prozess_laeufe;
    const char* ziel;
    const char* ziel_gepinnt;
};

// Today's benchmark photos (4:2:0, quality 90), then the layouts users open: camera files at 4:2:2 without
// restart markers, phone files with one MCU row per restart interval, compact cameras with 4 MCUs per
// interval and a restart boundary at each row start (376 MCUs a row).
const Testfoto testfotos[] = {
    {"12mp", "12 MP", 4000, 3000, {}, 9, 0, "", ""},
    {"24mp", "24 MP", 6000, 4000, {}, 9, 11, "0.72", "1.20"},
    {"24mp-prog", "24 MP progressiv", 6000, 4000, {true, 2, 90, 0, 0}, 5, 0, "", ""},
    {"100mp", "100 MP", 12240, 8160, {}, 5, 5, "0.65", "-"},
    {"24mp-422", "24 MP 4:2:2 q95", 6000, 4000, {false, 1, 95, 0, 0}, 9, 11, "0.72", "-"},
    {"12mp-rst", "12 MP q92 RST/Zeile", 4000, 3000, {false, 2, 92, 1, 0}, 9, 11, "0.65", "-"},
    {"24mp-rst4", "24 MP RST/4 MCUs", 6016, 4000, {false, 2, 90, 0, 4}, 9, 11, "0.72", "-"},
};

// What a run measures: every part, or those named after "nur"; laeufe=N caps every count of runs.
struct Auswahl {
    std::vector<std::string> teile;
    int hoechstens = std::numeric_limits<int>::max();

    bool will(const std::string& teil) const {
        return teile.empty() || std::find(teile.begin(), teile.end(), teil) != teile.end();
    }
    int laeufe(int n) const { return std::min(n, hoechstens); }
};

void zeile_drucken(const std::string& messung, const Paar& p) {
    std::printf("%-50s %10.1f %10.1f %8.2f (%4.2f-%4.2f)\n", messung.c_str(), p.eins, p.zwei, p.eins / p.zwei,
                p.faktor_min, p.faktor_max);
}

// The export's in-process figures on the 24 MP photo: a small cut, and the whole photo against libjpeg.
void export_messen(const Auswahl& auswahl, const Pixmap& foto24) {
    // the save: a 3000 x 2000 rectangle of the 24 MP photo, fitted into 600 x 600
    std::size_t bytes = 0;
    const double schnitt = messen(auswahl.laeufe(30), [&] {
        const auto jpeg = ausschnitt_kodieren(foto24, 1500, 1000, 3000, 2000, 600, 600);
        bytes = jpeg ? static_cast<std::size_t>(jpeg->size()) : 0;
    });
    const ExportMasse klein = export_masse(3000, 2000, 600, 600);
    std::printf("%-50s %10.1f %10s %8s  (%dx%d, %zu Bytes, Ziel < 10 ms)\n",
                "Export 3000x2000 -> 600x600 q95", schnitt, "-", "-", klein.breite, klein.hoehe, bytes);
    zeile_drucken("Export ganzes 24-MP-Foto q95 (ohne Skalierung)",
                  paarweise(
                      auswahl.laeufe(5),
                      [&] { ausschnitt_kodieren(foto24, 0, 0, 6000, 4000, 100000, 100000); },
                      [&] { libjpeg_kodieren(foto24); }));
    // the same save from two encoders against one: what the bands and their join pay on two cores
    const auto in_baendern = [&](int baender) {
        export_bild(foto24, 0, 0, 6000, 4000, 100000, 100000, einlese_grenze(), baender);
    };
    const Paar baender = paarweise(
        auswahl.laeufe(9), [&] { in_baendern(2); }, [&] { in_baendern(1); });
    std::printf("%-50s %10.1f %10.1f %8.2f (%4.2f-%4.2f)  (2 Bänder gegen 1, Ziel <= 0.65)\n",
                "Export ganzes 24-MP-Foto q95, 2 Bänder", baender.eins, baender.zwei,
                baender.eins / baender.zwei, baender.faktor_min, baender.faktor_max);
}

// One full paint of the canvas: clear, the display copy the intake made, the frame of four lines.
void zeichnen_messen(const Auswahl& auswahl, const QImage& anzeige24) {
    QImage flaeche(leinwand_b, leinwand_h, QImage::Format_RGB32);
    const double malen = messen(auswahl.laeufe(200), [&] {
        flaeche_leeren(flaeche, 0xffffffu);
        bild_zeichnen(flaeche, anzeige24, 0, 0);
        linie_zeichnen(flaeche, 100, 100, 1500, 100, 0xff0000u);
        linie_zeichnen(flaeche, 1500, 100, 1500, 900, 0xff0000u);
        linie_zeichnen(flaeche, 1500, 900, 100, 900, 0xff0000u);
        linie_zeichnen(flaeche, 100, 900, 100, 100, 0xff0000u);
    });
    std::printf("%-50s %10.2f %10s %8s  (Ziel < 2 ms)\n", "Leinwand zeichnen 1880x945 mit Foto und Rahmen",
                malen, "-", "-");
}

// The walk's share p on the photos bands are for; the photos of the run are taken where it made them.
bool lauf_teil(const Auswahl& auswahl, const QTemporaryDir& ordner) {
    const int laeufe = auswahl.laeufe(9);
    std::printf("\n");
    lauf_kopf(laeufe);
    bool gut = true;
    for (const Testfoto& f : testfotos) {
        const bool gemeint = std::strcmp(f.schluessel, "24mp") == 0 ||
                             std::strcmp(f.schluessel, "24mp-422") == 0 ||
                             std::strcmp(f.schluessel, "100mp") == 0;
        if (!gemeint) continue;
        const QString pfad = ordner.filePath(QString::fromLatin1(f.schluessel) + ".jpg");
        if (!QFileInfo::exists(pfad) && !foto_erzeugen(pfad, f.breite, f.hoehe, f.kodierung)) return false;
        QFile datei(pfad);
        if (!datei.open(QIODevice::ReadOnly)) return false;
        gut = lauf_anteil(f.name, datei.readAll(), laeufe) && gut;
    }
    return gut;
}

int alles_messen(const Auswahl& auswahl) {
    QTemporaryDir ordner;
    if (!ordner.isValid()) return 1;
    // export and paint work on the 24 MP photo, so it is made for them even when its intake is not timed
    const bool mit_24mp = auswahl.will("24mp") || auswahl.will("export") || auswahl.will("zeichnen");
    std::vector<const Testfoto*> fotos;
    for (const Testfoto& f : testfotos)
        if (auswahl.will(f.schluessel) || (mit_24mp && std::strcmp(f.schluessel, "24mp") == 0))
            fotos.push_back(&f);
    double last[3] = {0, 0, 0};
    if (getloadavg(last, 3) > 0)
        std::printf("Last des Rechners: %.2f (1 min), %u Kerne\n", last[0],
                    std::thread::hardware_concurrency());
    std::printf("Erzeuge Testfotos in %s ...\n", qPrintable(ordner.path()));
    const QString winzig = ordner.filePath(QStringLiteral("winzig.jpg"));
    if (!foto_erzeugen(winzig, 16, 16, Kodierung{})) return 1;
    std::vector<QString> pfade;
    for (const Testfoto* f : fotos) {
        const QString pfad = ordner.filePath(QString::fromLatin1(f->schluessel) + ".jpg");
        if (!foto_erzeugen(pfad, f->breite, f->hoehe, f->kodierung)) return 1;
        pfade.push_back(pfad);
        std::printf("  %-26s %5d x %-5d %6.1f MB\n", f->name, f->breite, f->hoehe,
                    static_cast<double>(QFileInfo(pfad).size()) / 1e6);
    }

    std::printf("\n%-50s %10s %10s %8s %s\n", "Messung (Median, ms)", "kadrino", "libjpeg", "Faktor",
                "(Min-Max der Paare)");
    const QString protokoll = ordner.filePath(QStringLiteral("ausgabe.txt"));
    const Prozesslauf leer = starten(einlese_prozess(lokaler_pfad(winzig)), protokoll);
    std::vector<std::string> speicher_zeilen;
    Pixmap foto24;
    Rgb32Bild anzeige24;
    std::string f24;
    for (std::size_t i = 0; i < fotos.size(); ++i) {
        const Testfoto& f = *fotos[i];
        const QString& pfad = pfade[i];
        // converted once, outside the timed calls
        const std::string datei = lokaler_pfad(pfad);
        Pixmap foto;
        Rgb32Bild anzeige;
        if (!einlesen(datei, &foto, &anzeige)) return 1;
        if (std::strcmp(f.schluessel, "24mp") == 0) {
            foto24 = foto;
            anzeige24 = anzeige;
            f24 = datei;
        }
        if (!auswahl.will(f.schluessel)) continue;
        zeile_drucken(
            std::string("Einlesen ") + f.name + " (Dekodieren + Anzeige)",
            paarweise(
                auswahl.laeufe(f.laeufe), [&] { einlesen(datei); }, [&] { libjpeg_dekodieren(pfad); }));

        const Prozesslauf lauf = starten(einlese_prozess(datei), protokoll);
        const double foto_mib = static_cast<double>(foto.breite) * foto.hoehe * 3 / 1048576.0;
        const double kopie_mib = static_cast<double>(anzeige.breite) * anzeige.hoehe * 4 / 1048576.0;
        const double mehr_mib = static_cast<double>(lauf.spitze_kib - leer.spitze_kib) / 1024.0;
        char text[200];
        std::snprintf(text, sizeof text, "%-26s %9.1f %9.1f %8.2f%s", f.name, mehr_mib, foto_mib + kopie_mib,
                      mehr_mib / (foto_mib + kopie_mib), lauf.gut ? "" : "  (Lauf gescheitert)");
        speicher_zeilen.push_back(text);
    }
    if (auswahl.will("zeichnen")) zeichnen_messen(auswahl, als_qimage(anzeige24));
    if (auswahl.will("lauf") && !lauf_teil(auswahl, ordner)) return 1;
    if (auswahl.will("export")) export_messen(auswahl, foto24);

    std::printf(
        "\nGanze Prozesse gegen djpeg -outfile /dev/null, abwechselnd (Median, in Klammern Min-Max); freier "
        "Speicher vor jedem Prozess: %s\n",
        speicher_zustand().empty() ? "wie vorgefunden" : speicher_zustand().c_str());
    std::printf("%-44s %23s %7s %16s %16s %s\n", "Messung (ms)", "kadrino", "djpeg", "Faktor", "CPU-Faktor",
                "Ziel");
    for (std::size_t i = 0; i < fotos.size(); ++i) {
        const Testfoto& f = *fotos[i];
        if (!auswahl.will(f.schluessel) || f.prozess_laeufe == 0) continue;
        const std::string pfad = lokaler_pfad(pfade[i]);
        const int laeufe = auswahl.laeufe(f.prozess_laeufe);
        vergleich_drucken(std::string("kadrino_einlesen ") + f.name,
                          gegen_djpeg(laeufe, einlese_prozess(pfad), pfad, false, protokoll), f.ziel);
        vergleich_drucken(std::string("kadrino_einlesen ") + f.name + ", taskset -c 0",
                          gegen_djpeg(laeufe, einlese_prozess(pfad), pfad, true, protokoll), f.ziel_gepinnt);
        // the same intake in a process that loads Qt, as kadrino_bench does: what Qt's loading costs
        if (std::strcmp(f.schluessel, "24mp") == 0)
            vergleich_drucken(
                std::string("kadrino_bench einlesen ") + f.name + " (lädt Qt)",
                gegen_djpeg(laeufe, {eigenes_programm(), "einlesen", pfad}, pfad, false, protokoll), "-");
    }
    if (auswahl.will("export")) {
        const QString ziel = ordner.filePath(QStringLiteral("export.jpg"));
        const std::vector<std::string> ganz_speichern = {
            eigenes_programm(), "export",          f24, "0", "0", "6000", "4000", "100000",
            "100000",           ziel.toStdString()};
        vergleich_drucken("export ganzes 24 MP (q95, mit Schreiben)",
                          gegen_djpeg(auswahl.laeufe(7), ganz_speichern, f24, false, protokoll), "1.50");
        vergleich_drucken("export ganzes 24 MP, taskset -c 0",
                          gegen_djpeg(auswahl.laeufe(7), ganz_speichern, f24, true, protokoll), "-");
        const std::vector<std::string> werkzeuge =
            djpeg_cjpeg(f24, ordner.filePath(QStringLiteral("cjpeg.jpg")).toStdString());
        std::printf("(statt djpeg: djpeg -ppm | cjpeg -quality 95)\n");
        vergleich_drucken("export ganzes 24 MP gegen djpeg | cjpeg",
                          gegen_befehl(auswahl.laeufe(7), ganz_speichern, werkzeuge, false, protokoll),
                          "1.50");
        vergleich_drucken("export gegen djpeg | cjpeg, taskset -c 0",
                          gegen_befehl(auswahl.laeufe(7), ganz_speichern, werkzeuge, true, protokoll), "-");
    }

    if (speicher_zeilen.empty()) return 0;
    std::printf("\n%-26s %9s %9s %8s\n", "Spitzenspeicher", "MiB", "Soll MiB", "Faktor");
    std::printf("(VmHWM des Prozesses minus dem Einlesen eines 16x16-Bildes; Soll = Foto + Anzeigekopie)\n");
    for (const std::string& z : speicher_zeilen)
        std::printf("%s\n", z.c_str());
    return 0;
}

// The parts named after "nur"; none when a name is unknown.
std::optional<Auswahl> auswahl_lesen(int argc, char** argv) {
    Auswahl auswahl;
    for (int i = 2; i < argc; ++i) {
        const std::string teil = argv[i];
        if (teil.rfind("laeufe=", 0) == 0) {
            auswahl.hoechstens = std::atoi(teil.c_str() + 7);
            if (auswahl.hoechstens <= 0) return std::nullopt;
            continue;
        }
        const bool bekannt = teil == "export" || teil == "zeichnen" || teil == "lauf" ||
                             std::any_of(std::begin(testfotos), std::end(testfotos),
                                         [&](const Testfoto& f) { return teil == f.schluessel; });
        if (!bekannt) return std::nullopt;
        auswahl.teile.push_back(teil);
    }
    return auswahl;
}

int export_befehl(char** argumente, const Optionen& o) {
    int w[6];
    for (int i = 0; i < 6; ++i)
        if (!zahl(argumente[1 + i], w[i])) return 2;
    const auto [x, y, b, h, max_b, max_h] = w;
    Pixmap foto;
    // with a band count asked for, the intake takes one decoder: what the file shows is then the encoder's
    std::optional<EinleseWeise> weise;
    if (o.baender) weise = EinleseWeise{1, false};
    if (!einlesen(argumente[0], &foto, nullptr, weise)) return 1;
    // the save as the handler runs it, without the dialogs: photo to stream, then the file replaced
    const ExportErgebnis e =
        export_bild(foto, x, y, b, h, max_b, max_h, einlese_grenze(), o.baender.value_or(0));
    if (e.fehler || !e.strom) return 1;
    return datei_ersetzen(QFile::decodeName(argumente[7]), *e.strom) ? 0 : 1;
}

// What the first write into fresh memory costs against a second write into the same pages: the part of an
// intake that no decoder can avoid, since the photo has to be held. Three ways to the memory: malloc's own
// (small pages), the pixmaps' block advised for huge pages, and that block again from the reuse store.
int seiten_befehl(const char* mib_text) {
    int mib = 0;
    if (!zahl(mib_text, mib) || mib <= 0 || mib > 65536) return 2;
    const std::size_t bytes = static_cast<std::size_t>(mib) << 20;
    const auto schreiben = [&](std::uint8_t* p, int wert) {
        const auto a = Uhr::now();
        std::memset(p, wert, bytes);
        return millisekunden(a, Uhr::now());
    };
    auto* klein = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (!klein) return 1;
    const double klein_erst = schreiben(klein, 1), klein_zweit = schreiben(klein, 2);
    std::free(klein);
    pixmap_vorrat_freigeben();
    std::shared_ptr<std::uint8_t> gross = speicher_anlegen(bytes);
    if (!gross) return 1;
    const std::uint8_t* adresse = gross.get();
    const double gross_erst = schreiben(gross.get(), 1), gross_zweit = schreiben(gross.get(), 2);
    gross.reset();
    gross = speicher_anlegen(bytes);
    if (!gross) return 1;
    const double wieder = schreiben(gross.get(), 3);
    std::printf(
        "%d MiB: kleine Seiten erstes Schreiben %.1f ms, zweites %.1f ms; große Seiten erstes %.1f ms, "
        "zweites %.1f ms; wiederverwendet%s %.1f ms\n",
        mib, klein_erst, klein_zweit, gross_erst, gross_zweit,
        gross.get() == adresse ? "" : " (nicht derselbe Block)", wieder);
    return 0;
}

// Freed memory on a virtual machine may go back to the host after a while (free page reporting); the
// next first touch of it then costs many times a fresh page's zeroing. This shows how long a block may
// rest before that happens here.
int frisch_befehl(const char* mib_text) {
    int mib = 0;
    if (!zahl(mib_text, mib) || mib <= 0 || mib > 65536) return 2;
    const std::size_t bytes = static_cast<std::size_t>(mib) << 20;
    pixmap_vorrat_freigeben();
    std::printf("%d MiB in großen Seiten, erstes Schreiben nach einer Pause:", mib);
    for (const int pause_ms : {0, 0, 500, 1000, 2000, 4000, 8000}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        std::shared_ptr<std::uint8_t> block = speicher_anlegen(bytes);
        if (!block) return 1;
        const auto a = Uhr::now();
        std::memset(block.get(), 1, bytes);
        std::printf(" %.1f s: %.0f ms;", pause_ms / 1000.0, millisekunden(a, Uhr::now()));
        std::fflush(stdout);
        block.reset();
        pixmap_vorrat_freigeben(); // back to the system, not into the reuse store
    }
    std::printf("\n");
    return 0;
}

// Touches MIB of memory and ends, so that the next process finds freed pages the host still backs: the
// state of a machine without free page reporting (bench/fenster_zeit.py, KADRINO_SPEICHER=warm).
int waermen_befehl(const char* mib_text) {
    int mib = 0;
    if (!zahl(mib_text, mib) || mib <= 0 || mib > 65536) return 2;
    return waermen(static_cast<std::size_t>(mib) << 20) ? 0 : 1;
}

// The layout after the size: progressiv, 422, q=N, rst=zeile (one MCU row an interval) or rst=N (N MCUs).
bool kodierung_lesen(int argc, char** argv, Kodierung& k) {
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        int n = 0;
        if (a == "progressiv")
            k.progressiv = true;
        else if (a == "422")
            k.luma_v = 1;
        else if (a.rfind("q=", 0) == 0 && zahl(argv[i] + 2, n) && n >= 1 && n <= 100)
            k.qualitaet = n;
        else if (a == "rst=zeile")
            k.neustart_zeilen = 1;
        else if (a.rfind("rst=", 0) == 0 && zahl(argv[i] + 4, n) && n >= 1 && n <= 65535)
            k.neustart_mcus = n;
        else
            return false;
    }
    return true;
}

int erzeugen_befehl(int argc, char** argv) {
    int b = 0, h = 0;
    if (!zahl(argv[3], b) || !zahl(argv[4], h) || b <= 0 || h <= 0 || b > 65500 || h > 65500) return 2;
    Kodierung k;
    if (!kodierung_lesen(argc - 5, argv + 5, k)) return 2;
    return foto_erzeugen(QFile::decodeName(argv[2]), b, h, k) ? 0 : 1;
}

// The walk's share on the files given; laeufe=N pairs (9 unless told).
int lauf_befehl(int argc, char** argv) {
    int laeufe = 9;
    std::vector<const char*> dateien;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "laeufe=", 7) == 0) {
            if (!zahl(argv[i] + 7, laeufe) || laeufe < 1) return 2;
        } else {
            dateien.push_back(argv[i]);
        }
    }
    if (dateien.empty()) return 2;
    lauf_kopf(laeufe);
    bool gut = true;
    for (const char* pfad : dateien) {
        QFile datei(QFile::decodeName(pfad));
        if (!datei.open(QIODevice::ReadOnly)) return 1;
        gut = lauf_anteil(QFileInfo(datei).fileName().toUtf8().constData(), datei.readAll(), laeufe) && gut;
    }
    return gut ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) return alles_messen(Auswahl{});
    const std::string befehl = argv[1];
    if (befehl == "nur" && argc > 2) {
        const std::optional<Auswahl> auswahl = auswahl_lesen(argc, argv);
        if (auswahl) return alles_messen(*auswahl);
    }
    if (befehl == "einlesen" && argc >= 3) {
        const std::optional<Optionen> o = optionen_lesen(argc - 3, argv + 3, true);
        if (o) return einlesen_befehl(argv[2], *o);
    }
    if (befehl == "export" && argc >= 10) {
        const std::optional<Optionen> o = optionen_lesen(argc - 10, argv + 10, false);
        if (o) return export_befehl(argv + 2, *o);
    }
    if (befehl == "erzeugen" && argc >= 5) return erzeugen_befehl(argc, argv);
    if (befehl == "seiten" && argc == 3) return seiten_befehl(argv[2]);
    if (befehl == "frisch" && argc == 3) return frisch_befehl(argv[2]);
    if (befehl == "waermen" && argc == 3) return waermen_befehl(argv[2]);
    if (befehl == "lauf" && argc >= 3) return lauf_befehl(argc - 2, argv + 2);
    std::fprintf(
        stderr,
        "Aufruf: kadrino_bench [nur TEIL... [laeufe=N] | einlesen FOTO [baender=N] [ppm=DATEI] [spur] |"
        " export FOTO X Y B H MAXB MAXH ZIEL [baender=N] |"
        " erzeugen ZIEL B H [progressiv | 422] [q=N] [rst=zeile | rst=N] | seiten MIB |"
        " frisch MIB | waermen MIB |"
        " lauf FOTO... [laeufe=N]]\n"
        "TEIL: 12mp 24mp 24mp-prog 100mp 24mp-422 12mp-rst 24mp-rst4 export zeichnen lauf\n");
    return 2;
}
