// The band decode and the band encode against one decoder and one encoder, on generated JPEGs for as long
// as asked: `make stress`, or build/stress/kadrino_stress.
//
//   kadrino_stress [sekunden=N] [saat=N] [ordner=DIR]   the five fixed files, then random ones for N seconds
//                                                       (600 unless told); the seed is printed when not given
//   kadrino_stress nur=NAME [datei=PFAD] [ordner=DIR]    one file again: fest1..fest5 or a printed seed
//                                                       (0x...); datei= keeps the generated JPEG there
//   kadrino_stress ablehnungen=N [saat=N]               N intact files decoded in 2..8 bands: why the bands
//                                                       declined, as a table (no comparisons)
//
// Every failing file is kept in ordner (build/stress-funde/ beside the program's folder unless told) with a
// text naming the comparison; the exit status is 1 when any comparison failed.

#include "ablehnungen.h"
#include "fall.h"
#include "funde.h"
#include "jpeg_erzeugen.h"
#include "vergleiche.h"
#include "workspace/band_dekodieren.h"
#include "zufall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using Uhr = std::chrono::steady_clock;

struct Optionen {
    long sekunden = 600;
    std::uint64_t saat = 0;
    bool saat_gegeben = false;
    QString ordner;
    std::string nur;
    QString datei;
    long ablehnungen = 0;
};

std::optional<std::uint64_t> zahl(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* ende = nullptr;
    const unsigned long long z = std::strtoull(text.c_str(), &ende, 0);
    if (*ende != '\0') return std::nullopt;
    return static_cast<std::uint64_t>(z);
}

// build/stress-funde: beside the folder of the program (build/stress/kadrino_stress).
QString ordner_vorgabe() {
    char pfad[4096];
    const ssize_t n = readlink("/proc/self/exe", pfad, sizeof pfad - 1);
    if (n <= 0) return QStringLiteral("stress-funde");
    const QDir dir = QFileInfo(QString::fromLocal8Bit(pfad, static_cast<qsizetype>(n))).dir();
    return QDir::cleanPath(dir.filePath(QStringLiteral("../stress-funde")));
}

std::optional<Optionen> optionen_lesen(int argc, char** argv) {
    Optionen o;
    o.ordner = ordner_vorgabe();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::size_t gleich = a.find('=');
        if (gleich == std::string::npos) return std::nullopt;
        const std::string schluessel = a.substr(0, gleich);
        const std::string wert = a.substr(gleich + 1);
        const std::optional<std::uint64_t> z = zahl(wert);
        if (schluessel == "sekunden" && z)
            o.sekunden = static_cast<long>(*z);
        else if (schluessel == "saat" && z) {
            o.saat = *z;
            o.saat_gegeben = true;
        } else if (schluessel == "ordner" && !wert.empty())
            o.ordner = QFile::decodeName(wert.c_str());
        else if (schluessel == "nur" && !wert.empty())
            o.nur = wert;
        else if (schluessel == "ablehnungen" && z && *z > 0)
            o.ablehnungen = static_cast<long>(*z);
        else if (schluessel == "datei" && !wert.empty())
            o.datei = QFile::decodeName(wert.c_str());
        else
            return std::nullopt;
    }
    return o;
}

// The file named by nur=: a fixed one or a seed.
std::optional<Fall> fall_nach_name(const std::string& name) {
    for (const Fall& f : feste_faelle())
        if (f.name == name) return f;
    const std::optional<std::uint64_t> saat = zahl(name);
    if (!saat) return std::nullopt;
    return fall_ziehen(*saat);
}

// What the run has counted so far.
struct Summe {
    long dateien = 0;
    long vergleiche = 0;
    long fehler = 0;
    long genommen = 0;
    long abgelehnt = 0;
    long kodiert = 0;
    long nicht_kodiert = 0;
    long im_alten_speicher = 0;
    // the band decode's results by kind of file: taken, declined
    std::map<std::string, std::pair<long, long>> arten;

    void zaehlen(const Fall& f, const Ausgang& a) {
        ++dateien;
        vergleiche += a.vergleiche;
        fehler += static_cast<long>(a.befunde.size());
        genommen += a.genommen;
        abgelehnt += a.abgelehnt;
        kodiert += a.kodiert;
        nicht_kodiert += a.nicht_kodiert;
        im_alten_speicher += a.im_alten_speicher ? 1 : 0;
        auto& art = arten[fall_art(f)];
        art.first += a.genommen;
        art.second += a.abgelehnt;
    }
};

struct Lauf {
    Optionen optionen;
    QString pfad;
    Summe summe;
    Uhr::time_point anfang = Uhr::now();
    // the band intake's last photo, the memory the next one may take as in the window
    Pixmap vorher;

    long sekunden() const {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::seconds>(Uhr::now() - anfang).count());
    }
};

// Generates and compares one file; prints and keeps what failed. Returns what the comparisons found.
Ausgang pruefen(Lauf& lauf, const Fall& f) {
    const std::vector<std::uint8_t> jpeg = jpeg_erzeugen(f);
    if (!lauf.optionen.datei.isEmpty()) {
        QFile d(lauf.optionen.datei);
        if (!d.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            d.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size())) !=
                static_cast<qint64>(jpeg.size()))
            std::printf("Datei %s nicht geschrieben\n", qPrintable(lauf.optionen.datei));
    }
    Ausgang a = datei_vergleichen(f, jpeg, lauf.pfad, lauf.vorher);
    lauf.summe.zaehlen(f, a);
    // an intact file should always take the band path: say where and why it did not
    if (f.schaden == Schaden::Keiner)
        for (const std::string& grund : a.ablehnungen)
            std::printf("ABGELEHNT (heil) %s (%s): %s\n", f.name.c_str(), fall_text(f).c_str(),
                        grund.c_str());
    for (const Befund& b : a.befunde)
        std::printf("FEHLER %s (%s): %s\n", f.name.c_str(), fall_text(f).c_str(), befund_text(b).c_str());
    if (!a.befunde.empty() && !fund_behalten(lauf.optionen.ordner, f, jpeg, a.befunde))
        std::printf("Fund %s nicht behalten in %s\n", f.name.c_str(), qPrintable(lauf.optionen.ordner));
    std::fflush(stdout);
    return a;
}

// The fixed files first; for each whether it failed at two bands with the default piece size.
void feste_pruefen(Lauf& lauf) {
    for (const Fall& f : feste_faelle()) {
        const Ausgang a = pruefen(lauf, f);
        bool zwei = false;
        for (const Befund& b : a.befunde)
            zwei = zwei || (b.baender == 2 && b.stueck == BandEinteilung{}.stueck);
        std::printf("%s (%s): %zu von %d Vergleichen falsch; 2 Bänder mit 64-KiB-Stücken %s\n",
                    f.name.c_str(), fall_text(f).c_str(), a.befunde.size(), a.vergleiche,
                    zwei ? "falsch" : "richtig oder abgelehnt");
    }
}

void zwischenstand(const Lauf& lauf) {
    const Summe& s = lauf.summe;
    std::printf("[%5ld s] %ld Dateien, %ld Vergleiche, %ld Fehler (Bänder genommen: %ld, abgelehnt: %ld)\n",
                lauf.sekunden(), s.dateien, s.vergleiche, s.fehler, s.genommen, s.abgelehnt);
    std::fflush(stdout);
}

// s padded with blanks to breite characters (UTF-8: "beschädigt" is 10 characters in 11 bytes).
std::string aufgefuellt(std::string s, int breite) {
    int zeichen = 0;
    for (const char c : s)
        zeichen += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (zeichen < breite) s.append(static_cast<std::size_t>(breite - zeichen), ' ');
    return s;
}

void schluss(const Lauf& lauf) {
    const Summe& s = lauf.summe;
    std::printf("Band-Dekodierung je Art der Datei (Ablehnungen sind keine Fehler):\n");
    for (const auto& [art, zahlen] : s.arten)
        std::printf("  %s genommen %6ld, abgelehnt %6ld\n", aufgefuellt(art, 30).c_str(), zahlen.first,
                    zahlen.second);
    std::printf(
        "Stress: %ld Dateien, %ld Vergleiche, %ld Fehler in %ld s (Bänder genommen: %ld, abgelehnt: %ld; "
        "Kodieren in Bändern: %ld, abgelehnt: %ld; eingelesen in den Speicher des letzten Fotos: %ld)\n",
        s.dateien, s.vergleiche, s.fehler, lauf.sekunden(), s.genommen, s.abgelehnt, s.kodiert,
        s.nicht_kodiert, s.im_alten_speicher);
    if (s.fehler > 0) std::printf("Funde in %s\n", qPrintable(lauf.optionen.ordner));
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Optionen> optionen = optionen_lesen(argc, argv);
    if (!optionen) {
        std::fprintf(stderr,
                     "Aufruf: kadrino_stress [sekunden=N] [saat=N] [ordner=DIR] | nur=NAME [datei=PFAD]"
                     " [ordner=DIR] | ablehnungen=N [saat=N]\nNAME: fest1 .. fest5 oder eine ausgegebene "
                     "Saat (0x...)\n");
        return 2;
    }
    QTemporaryDir tmp;
    if (!tmp.isValid()) return 2;
    Lauf lauf{*optionen, tmp.filePath(QStringLiteral("stress.jpg")), {}, Uhr::now(), {}};
    if (!lauf.optionen.nur.empty()) {
        const std::optional<Fall> f = fall_nach_name(lauf.optionen.nur);
        if (!f) return 2;
        pruefen(lauf, *f);
        schluss(lauf);
        return lauf.summe.fehler > 0 ? 1 : 0;
    }
    Optionen& o = lauf.optionen;
    if (!o.saat_gegeben)
        o.saat = std::random_device{}() | static_cast<std::uint64_t>(std::random_device{}()) << 32;
    if (o.ablehnungen > 0) {
        std::printf("Ablehnungen: Saat %llu, %ld heile Dateien\n", static_cast<unsigned long long>(o.saat),
                    o.ablehnungen);
        ablehnungen_zaehlen(o.ablehnungen, o.saat);
        return 0;
    }
    std::printf("Stress: Saat %llu (wiederholen: kadrino_stress saat=%llu), %ld s, Funde nach %s\n",
                static_cast<unsigned long long>(o.saat), static_cast<unsigned long long>(o.saat), o.sekunden,
                qPrintable(o.ordner));
    feste_pruefen(lauf);
    long letzte_meldung = 0;
    for (std::uint64_t i = 0; lauf.sekunden() < o.sekunden; ++i) {
        pruefen(lauf, fall_ziehen(mischen(o.saat + i)));
        if (lauf.sekunden() - letzte_meldung >= 30) {
            letzte_meldung = lauf.sekunden();
            zwischenstand(lauf);
        }
    }
    schluss(lauf);
    return lauf.summe.fehler > 0 ? 1 : 0;
}
