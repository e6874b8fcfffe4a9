#include "jpeg/marker.h"

#include <cstring>

std::optional<std::size_t> restart_suchen(const JpegAufbau& aufbau, const std::uint8_t* daten,
                                          std::size_t groesse, std::size_t von, std::int64_t von_mcu,
                                          std::int64_t mcu) {
    if (aufbau.restart <= 0 || mcu <= von_mcu || mcu % aufbau.restart != 0 || von_mcu % aufbau.restart != 0)
        return std::nullopt;
    std::int64_t intervall = von_mcu / aufbau.restart;
    const std::int64_t ziel = mcu / aufbau.restart;
    std::size_t p = von;
    while (p + 1 < groesse) {
        const auto* f = static_cast<const std::uint8_t*>(std::memchr(daten + p, 0xFF, groesse - p - 1));
        if (!f) return std::nullopt;
        p = static_cast<std::size_t>(f - daten);
        const std::uint8_t m = daten[p + 1];
        if (m == 0x00) {
            p += 2;
            continue;
        }
        if (m != 0xD0 + (intervall & 7)) return std::nullopt;
        ++intervall;
        p += 2;
        if (intervall == ziel) return p;
    }
    return std::nullopt;
}

bool scan_endet_sauber(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse) {
    std::size_t p = aufbau.scan_anfang;
    while (p + 1 < groesse) {
        const void* f = std::memchr(daten + p, 0xFF, groesse - p - 1);
        if (!f) return false;
        p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(f) - daten);
        const std::uint8_t m = daten[p + 1];
        if (m == 0xD9) return true;
        if (m != 0x00 && (m < 0xD0 || m > 0xD7)) return false;
        p += 2;
    }
    return false;
}

std::optional<std::size_t> nach_fuellbits(const std::uint8_t* daten, std::size_t groesse, BitStelle ende) {
    if (ende.bit == 0) return ende.byte;
    if (ende.byte >= groesse) return std::nullopt;
    const unsigned maske = (1u << (8 - ende.bit)) - 1;
    if ((daten[ende.byte] & maske) != maske) return std::nullopt;
    return ende.byte + (daten[ende.byte] == 0xFF ? 2 : 1);
}
