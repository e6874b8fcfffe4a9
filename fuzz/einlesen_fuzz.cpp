// Fuzz target of the intake: bytes in, a photo or a refusal out, under a memory bound.

#include "pruefungen.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    // the decoder reads a path: a file in memory spares the disk
    const int fd = memfd_create("kadrino_fuzz", 0);
    if (fd < 0) std::abort();
    std::size_t geschrieben = 0;
    while (geschrieben < groesse) {
        const ssize_t n = write(fd, daten + geschrieben, groesse - geschrieben);
        if (n <= 0) std::abort();
        geschrieben += static_cast<std::size_t>(n);
    }
    const char* fehler = einlesen_pruefen(QStringLiteral("/proc/self/fd/") + QString::number(fd));
    close(fd);
    if (fehler) {
        std::fprintf(stderr, "einlesen: %s\n", fehler);
        std::abort();
    }
    return 0;
}
