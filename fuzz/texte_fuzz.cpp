// Fuzz target of the text rules: text-to-integer, options, name normalisation, the name field's cut.

#include "pruefungen.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(daten), static_cast<qsizetype>(groesse));
    if (const char* fehler = texte_pruefen(bytes)) {
        std::fprintf(stderr, "texte: %s\n", fehler);
        std::abort();
    }
    return 0;
}
