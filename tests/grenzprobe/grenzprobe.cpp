// Test helper: one job under a resource limit, in a process of its own, so the limit never touches the
// threaded test program.
//
//   grenzprobe schreiben ZIEL BYTES [beachten]
//     writes a 300 x 200 noise picture encoded as JPEG to ZIEL with datei_ersetzen under a file-size limit of
//     BYTES, SIGXFSZ ignored as the program does at start (kept with "beachten"); exit 0 written, 1 failed
//   grenzprobe speicher as|data BYTES AUSGABE
//     limits the address space or the data segment to its current size plus BYTES and writes
//     nutzbarer_speicher() as decimal text into AUSGABE; exit 0
//
// Exit 2: the arguments or the set-up failed.

#include "export/datei_ersetzen.h"
#include "export/jpeg_schreiben.h"
#include "platform/signale.h"
#include "platform/speichergrenze.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>

namespace {

int schreiben(const char* ziel, rlim_t bytes, bool signal_ignorieren) {
    std::optional<Pixmap> rauschen = pixmap_anlegen(300, 200, 3);
    if (!rauschen) return 2;
    // noise compresses badly: far more than a few kilobytes
    std::mt19937 zufall(1);
    for (int y = 0; y < 200; ++y)
        for (int i = 0; i < 900; ++i)
            rauschen->zeile(y)[i] = static_cast<std::uint8_t>(zufall());
    const std::optional<QByteArray> jpeg = jpeg_kodieren(rauschen->sicht());
    if (!jpeg) return 2;
    if (signal_ignorieren) dateigroessen_signal_ignorieren();
    const rlimit grenze{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &grenze) != 0) return 2;
    return datei_ersetzen(QString::fromLocal8Bit(ziel), *jpeg) ? 0 : 1;
}

int speicher(const std::string& art, std::uint64_t bytes, const char* ausgabe) {
    std::ifstream status_datei("/proc/self/status");
    const std::string status{std::istreambuf_iterator<char>(status_datei), std::istreambuf_iterator<char>()};
    const bool adressraum = art == "as";
    const std::optional<std::uint64_t> belegt = kb_feld(status, adressraum ? "VmSize" : "VmData");
    if (!belegt || (!adressraum && art != "data")) return 2;
    const rlimit grenze{*belegt + bytes, RLIM_INFINITY};
    if (setrlimit(adressraum ? RLIMIT_AS : RLIMIT_DATA, &grenze) != 0) return 2;
    const std::uint64_t frei = nutzbarer_speicher();
    std::ofstream(ausgabe) << frei;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "schreiben") == 0)
        return schreiben(argv[2], std::strtoull(argv[3], nullptr, 10),
                         !(argc >= 5 && std::strcmp(argv[4], "beachten") == 0));
    if (argc >= 5 && std::strcmp(argv[1], "speicher") == 0)
        return speicher(argv[2], std::strtoull(argv[3], nullptr, 10), argv[4]);
    return 2;
}
