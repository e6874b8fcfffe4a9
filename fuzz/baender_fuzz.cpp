// Fuzz target of the band decode alone: a JPEG cut into 2 to 8 bands whose streams are made in small pieces,
// so a piece boundary falls on every kind of byte; the pixels must be one decoder's.

#include "pruefungen.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    if (const char* fehler = baender_pruefen(bytes)) {
        std::fprintf(stderr, "baender: %s\n", fehler);
        std::abort();
    }
    return 0;
}
