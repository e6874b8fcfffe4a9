// Timings of the program's own intake and export cores against libjpeg itself on generated photo-like files.
//
//   kadrino_bench                        the whole run, printed as a table
//   kadrino_bench einlesen FOTO          one intake (decode and display copy), headless
//   kadrino_bench export FOTO X Y B H MAXB MAXH ZIEL   one intake, then one save of a rectangle
//   kadrino_bench erzeugen ZIEL B H [progressiv]        a photo-like JPEG to measure with
//   kadrino_bench seiten MIB             writing fresh pixmap memory once, then again (the cost of first
//   touch)

#include "export/export_kern.h"
#include "export/jpeg_schreiben.h"
#include "platform/zeichnen.h"
#include "workspace/einlesen_kern.h"
#include "workspace/jpeg_lesen.h"
#include "workspace/skalieren.h"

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
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The canvas of the benchmark: a 1920 x 1080 screen less the window's frame, menus and status line.
constexpr int leinwand_b = 1880;
constexpr int leinwand_h = 945;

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

// Writes a generated photo of breite x hoehe as 4:2:0 JPEG at quality 90; false when the file fails.
bool foto_erzeugen(const QString& pfad, int breite, int hoehe, bool progressiv) {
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
    jpeg_set_quality(&info, 90, TRUE);
    if (progressiv) jpeg_simple_progression(&info);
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

// libjpeg's own streaming decode with default settings into one reused row buffer: the yardstick.
bool libjpeg_dekodieren(const QString& pfad) {
    std::FILE* datei = std::fopen(QFile::encodeName(pfad).constData(), "rb");
    if (!datei) return false;
    jpeg_decompress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, datei);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<std::uint8_t> zeile(static_cast<std::size_t>(info.output_width) * info.output_components);
    JSAMPROW z = zeile.data();
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &z, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(datei);
    return true;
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

// One intake through the program's core: decode with the display copy fitting the canvas.
bool einlesen(const QString& pfad, Pixmap* foto = nullptr, QImage* anzeige = nullptr) {
    EinleseErgebnis e = foto_einlesen(pfad, leinwand_b, leinwand_h, einlese_grenze());
    if (e.fehler) return false;
    if (foto) *foto = std::move(e.bild.foto);
    if (anzeige) *anzeige = std::move(e.bild.anzeige);
    return true;
}

// The save's picture through the program's core, encoded in memory: the save without the file.
std::optional<QByteArray> ausschnitt_kodieren(const Pixmap& foto, int x, int y, int b, int h, int max_b,
                                              int max_h) {
    const ExportErgebnis e = export_bild(foto, x, y, b, h, max_b, max_h);
    if (e.fehler) return std::nullopt;
    return jpeg_kodieren(e.bild.sicht());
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

// Medians of two calls run alternately, so drift of the machine hits both alike.
std::pair<double, double> paarweise(int laeufe, const std::function<void()>& eins,
                                    const std::function<void()>& zwei) {
    std::vector<double> a, b;
    for (int i = 0; i < laeufe; ++i) {
        auto t = Uhr::now();
        eins();
        a.push_back(millisekunden(t, Uhr::now()));
        t = Uhr::now();
        zwei();
        b.push_back(millisekunden(t, Uhr::now()));
    }
    return {median(a), median(b)};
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

// Runs this program with the arguments as its own process.
Prozesslauf selbst_starten(const std::vector<std::string>& argumente, const QString& ausgabe) {
    std::vector<std::string> befehl{eigenes_programm()};
    befehl.insert(befehl.end(), argumente.begin(), argumente.end());
    return starten(befehl, ausgabe);
}

// Whole processes against djpeg on the same file, run alternately: medians and the spread of the pairs.
struct Vergleich {
    double eigen = 0, djpeg = 0, faktor = 0, faktor_min = 0, faktor_max = 0;
    double eigen_min = 0, eigen_max = 0;
    // the same for the processor time the processes took, less sensitive to other load on the machine
    double cpu_faktor = 0, cpu_min = 0, cpu_max = 0;
    bool gut = true;
};

Vergleich gegen_djpeg(int laeufe, const std::vector<std::string>& eigen, const std::string& foto,
                      bool gepinnt, const QString& ausgabe) {
    const std::vector<std::string> vorsatz =
        gepinnt ? std::vector<std::string>{"taskset", "-c", "0"} : std::vector<std::string>{};
    std::vector<std::string> a = vorsatz, b = vorsatz;
    a.push_back(eigenes_programm());
    a.insert(a.end(), eigen.begin(), eigen.end());
    for (const char* t : {"djpeg", "-outfile", "/dev/null"})
        b.push_back(t);
    b.push_back(foto);
    std::vector<double> ta, tb, faktoren, cpu;
    Vergleich v;
    for (int i = 0; i < laeufe; ++i) {
        const Prozesslauf la = starten(a, ausgabe);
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

void vergleich_drucken(const std::string& messung, const Vergleich& v, const char* ziel) {
    std::printf("%-40s %7.1f (%6.1f-%6.1f) %7.1f %5.2f (%4.2f-%4.2f) %5.2f (%4.2f-%4.2f) %s%s\n",
                messung.c_str(), v.eigen, v.eigen_min, v.eigen_max, v.djpeg, v.faktor, v.faktor_min,
                v.faktor_max, v.cpu_faktor, v.cpu_min, v.cpu_max, ziel, v.gut ? "" : "  (Lauf gescheitert)");
}

struct Testfoto {
    const char* name;
    int breite, hoehe;
    bool progressiv;
    int laeufe;
};

void zeile_drucken(const std::string& messung, double kadrino, double libjpeg) {
    std::printf("%-50s %10.1f %10.1f %8.2f\n", messung.c_str(), kadrino, libjpeg, kadrino / libjpeg);
}

int alles_messen() {
    QTemporaryDir ordner;
    if (!ordner.isValid()) return 1;
    const Testfoto fotos[] = {
        {"12 MP", 4000, 3000, false, 9},
        {"24 MP", 6000, 4000, false, 9},
        {"24 MP progressiv", 6000, 4000, true, 5},
        {"100 MP", 12240, 8160, false, 5},
    };
    double last[3] = {0, 0, 0};
    if (getloadavg(last, 3) > 0)
        std::printf("Last des Rechners: %.2f (1 min), %u Kerne\n", last[0],
                    std::thread::hardware_concurrency());
    std::printf("Erzeuge Testfotos in %s ...\n", qPrintable(ordner.path()));
    const QString winzig = ordner.filePath(QStringLiteral("winzig.jpg"));
    if (!foto_erzeugen(winzig, 16, 16, false)) return 1;
    std::vector<QString> pfade;
    for (const Testfoto& f : fotos) {
        const QString pfad = ordner.filePath(QString::fromLatin1(f.name).replace(u' ', u'_') + ".jpg");
        if (!foto_erzeugen(pfad, f.breite, f.hoehe, f.progressiv)) return 1;
        pfade.push_back(pfad);
        std::printf("  %-18s %5d x %-5d %6.1f MB\n", f.name, f.breite, f.hoehe,
                    static_cast<double>(QFileInfo(pfad).size()) / 1e6);
    }

    std::printf("\n%-50s %10s %10s %8s\n", "Messung (Median, ms)", "kadrino", "libjpeg", "Faktor");
    const QString protokoll = ordner.filePath(QStringLiteral("ausgabe.txt"));
    const Prozesslauf leer = selbst_starten({"einlesen", winzig.toStdString()}, protokoll);
    std::vector<std::string> speicher_zeilen;
    Pixmap foto24;
    for (std::size_t i = 0; i < std::size(fotos); ++i) {
        const Testfoto& f = fotos[i];
        const QString& pfad = pfade[i];
        Pixmap foto;
        if (!einlesen(pfad, &foto)) return 1;
        const auto [eigen, referenz] = paarweise(
            f.laeufe, [&] { einlesen(pfad); }, [&] { libjpeg_dekodieren(pfad); });
        zeile_drucken(std::string("Einlesen ") + f.name + " (Dekodieren + Anzeige)", eigen, referenz);
        const AnzeigeMasse masse = anzeige_masse(foto.breite, foto.hoehe, leinwand_b, leinwand_h);
        const double anzeige = messen(
            f.laeufe * 2, [&] { bilinear_skalieren_anzeige(foto.sicht(), masse.breite, masse.hoehe); });
        zeile_drucken(std::string("  davon Anzeigekopie ") + std::to_string(masse.breite) + "x" +
                          std::to_string(masse.hoehe),
                      anzeige, referenz);

        const Prozesslauf lauf = selbst_starten({"einlesen", pfad.toStdString()}, protokoll);
        const double foto_mib = static_cast<double>(foto.breite) * foto.hoehe * 3 / 1048576.0;
        const double kopie_mib = static_cast<double>(masse.breite) * masse.hoehe * 4 / 1048576.0;
        const double mehr_mib = static_cast<double>(lauf.spitze_kib - leer.spitze_kib) / 1024.0;
        char text[200];
        std::snprintf(text, sizeof text, "%-18s %9.1f %9.1f %8.2f%s", f.name, mehr_mib, foto_mib + kopie_mib,
                      mehr_mib / (foto_mib + kopie_mib), lauf.gut ? "" : "  (Lauf gescheitert)");
        speicher_zeilen.push_back(text);
        if (f.breite == 6000 && !f.progressiv) foto24 = foto;
    }

    // the widest display copy the canvas allows
    const double breit =
        messen(15, [&] { bilinear_skalieren_anzeige(foto24.sicht(), leinwand_b, leinwand_h); });
    std::printf("%-50s %10.1f %10s %8s  (Ziel < 25 ms)\n", "Skalieren 24 MP -> 1880x945 (RGB32)", breit, "-",
                "-");

    // one full paint of the canvas: clear, the display copy, the frame of four lines
    QImage flaeche(leinwand_b, leinwand_h, QImage::Format_RGB32);
    const QImage anzeige24 = bilinear_skalieren_anzeige(foto24.sicht(), leinwand_b, leinwand_h);
    const double malen = messen(200, [&] {
        flaeche_leeren(flaeche, 0xffffffu);
        bild_zeichnen(flaeche, anzeige24, 0, 0);
        linie_zeichnen(flaeche, 100, 100, 1500, 100, 0xff0000u);
        linie_zeichnen(flaeche, 1500, 100, 1500, 900, 0xff0000u);
        linie_zeichnen(flaeche, 1500, 900, 100, 900, 0xff0000u);
        linie_zeichnen(flaeche, 100, 900, 100, 100, 0xff0000u);
    });
    std::printf("%-50s %10.2f %10s %8s  (Ziel < 2 ms)\n", "Leinwand zeichnen 1880x945 mit Foto und Rahmen",
                malen, "-", "-");

    // the save: a 3000 x 2000 rectangle of the 24 MP photo, fitted into 600 x 600
    std::size_t bytes = 0;
    const double schnitt = messen(30, [&] {
        const auto jpeg = ausschnitt_kodieren(foto24, 1500, 1000, 3000, 2000, 600, 600);
        bytes = jpeg ? static_cast<std::size_t>(jpeg->size()) : 0;
    });
    const ExportMasse klein = export_masse(3000, 2000, 600, 600);
    std::printf("%-50s %10.1f %10s %8s  (%dx%d, %zu Bytes, Ziel < 10 ms)\n",
                "Export 3000x2000 -> 600x600 q95", schnitt, "-", "-", klein.breite, klein.hoehe, bytes);
    const auto [ganz, ganz_referenz] = paarweise(
        5, [&] { ausschnitt_kodieren(foto24, 0, 0, 6000, 4000, 100000, 100000); },
        [&] { libjpeg_kodieren(foto24); });
    zeile_drucken("Export ganzes 24-MP-Foto q95 (ohne Skalierung)", ganz, ganz_referenz);

    const QString ziel = ordner.filePath(QStringLiteral("export.jpg"));
    std::printf(
        "\nGanze Prozesse gegen djpeg -outfile /dev/null, abwechselnd (Median, in Klammern Min-Max)\n");
    std::printf("%-40s %23s %7s %16s %16s %s\n", "Messung (ms)", "kadrino_bench", "djpeg", "Faktor",
                "CPU-Faktor", "Ziel");
    const std::string f24 = pfade[1].toStdString();
    const std::string f100 = pfade[3].toStdString();
    vergleich_drucken("einlesen 24 MP", gegen_djpeg(11, {"einlesen", f24}, f24, false, protokoll), "1.10");
    vergleich_drucken("einlesen 24 MP, taskset -c 0",
                      gegen_djpeg(11, {"einlesen", f24}, f24, true, protokoll), "1.15");
    vergleich_drucken("einlesen 100 MP", gegen_djpeg(5, {"einlesen", f100}, f100, false, protokoll), "1.08");
    const std::vector<std::string> ganz_speichern = {
        "export", f24, "0", "0", "6000", "4000", "100000", "100000", ziel.toStdString()};
    vergleich_drucken("export ganzes 24 MP (q95, mit Schreiben)",
                      gegen_djpeg(7, ganz_speichern, f24, false, protokoll), "2.30");

    std::printf("\n%-18s %9s %9s %8s\n", "Spitzenspeicher", "MiB", "Soll MiB", "Faktor");
    std::printf("(VmHWM des Prozesses minus dem Einlesen eines 16x16-Bildes; Soll = Foto + Anzeigekopie)\n");
    for (const std::string& z : speicher_zeilen)
        std::printf("%s\n", z.c_str());
    return 0;
}

// The peak resident memory of this process in KiB (VmHWM), -1 when unknown. Unlike getrusage it starts afresh
// with exec, so a parent's memory does not count.
long spitze_kib() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char zeile[256];
    long kib = -1;
    while (std::fgets(zeile, sizeof zeile, f))
        if (std::sscanf(zeile, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

int einlesen_befehl(const char* pfad) {
    Pixmap foto;
    QImage anzeige;
    if (!einlesen(QFile::decodeName(pfad), &foto, &anzeige)) return 1;
    std::printf("%dx%d -> %dx%d, Spitze %ld KiB\n", foto.breite, foto.hoehe, anzeige.width(),
                anzeige.height(), spitze_kib());
    return 0;
}

bool zahl(const char* text, int& wert) {
    char* ende = nullptr;
    const long z = std::strtol(text, &ende, 10);
    if (ende == text || *ende != '\0' || z < INT32_MIN || z > INT32_MAX) return false;
    wert = static_cast<int>(z);
    return true;
}

int export_befehl(char** argumente) {
    int w[6];
    for (int i = 0; i < 6; ++i)
        if (!zahl(argumente[1 + i], w[i])) return 2;
    const auto [x, y, b, h, max_b, max_h] = w;
    Pixmap foto;
    if (!einlesen(QFile::decodeName(argumente[0]), &foto)) return 1;
    const ExportErgebnis e = export_bild(foto, x, y, b, h, max_b, max_h);
    if (e.fehler) return 1;
    return jpeg_datei_schreiben(QFile::decodeName(argumente[7]), e.bild.sicht()) ? 0 : 1;
}

// What the first write into fresh memory costs against a second write into the same pages: the part of an
// intake that no decoder can avoid, since the photo has to be held.
int seiten_befehl(const char* mib_text) {
    int mib = 0;
    if (!zahl(mib_text, mib) || mib <= 0 || mib > 65536) return 2;
    pixmap_vorrat_freigeben();
    const auto a = Uhr::now();
    std::optional<Pixmap> bild = pixmap_anlegen(1 << 20, mib, 1);
    if (!bild) return 1;
    std::memset(bild->zeile(0), 1, static_cast<std::size_t>(mib) << 20);
    const auto b = Uhr::now();
    std::memset(bild->zeile(0), 2, static_cast<std::size_t>(mib) << 20);
    const auto c = Uhr::now();
    std::printf("%d MiB: erstes Schreiben %.1f ms, zweites %.1f ms\n", mib, millisekunden(a, b),
                millisekunden(b, c));
    return 0;
}

int erzeugen_befehl(int argc, char** argv) {
    int b = 0, h = 0;
    if (!zahl(argv[3], b) || !zahl(argv[4], h) || b <= 0 || h <= 0 || b > 65500 || h > 65500) return 2;
    const bool progressiv = argc > 5 && std::strcmp(argv[5], "progressiv") == 0;
    return foto_erzeugen(QFile::decodeName(argv[2]), b, h, progressiv) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) return alles_messen();
    const std::string befehl = argv[1];
    if (befehl == "einlesen" && argc == 3) return einlesen_befehl(argv[2]);
    if (befehl == "export" && argc == 10) return export_befehl(argv + 2);
    if (befehl == "erzeugen" && (argc == 5 || argc == 6)) return erzeugen_befehl(argc, argv);
    if (befehl == "seiten" && argc == 3) return seiten_befehl(argv[2]);
    std::fprintf(stderr, "Aufruf: kadrino_bench [einlesen FOTO | export FOTO X Y B H MAXB MAXH ZIEL |"
                         " erzeugen ZIEL B H [progressiv] | seiten MIB]\n");
    return 2;
}
