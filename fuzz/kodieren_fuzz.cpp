// Fuzz target of the encoder: a small picture from the bytes, encoded in bands and by one encoder, must give
// the same stream.

#include "pruefungen.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    if (const char* fehler = kodieren_pruefen(bytes)) {
        std::fprintf(stderr, "kodieren: %s\n", fehler);
        std::abort();
    }
    return 0;
}
