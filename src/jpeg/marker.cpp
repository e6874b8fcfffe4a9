/*
 * Finds positions in entropy-coded data by its markers alone, without decoding a code. The two
 * searches step from marker to marker with naechster_marker, going on two bytes after each;
 * nach_fuellbits looks at the bits of a single byte.
 */
#include "jpeg/marker.h"

std::optional<std::size_t> restart_suchen(const JpegAufbau& aufbau, const std::uint8_t* daten,
                                          std::size_t groesse, std::size_t von, std::int64_t von_mcu,
                                          std::int64_t mcu) {
    if (aufbau.restart <= 0 || mcu <= von_mcu || mcu % aufbau.restart != 0 || von_mcu % aufbau.restart != 0)
        return std::nullopt;
    // Marker numbers run modulo 8 from the start of the scan. With restart 4, von_mcu 32 and mcu
    // 40, intervall goes from 8 to 10: 0xD0 then 0xD1 are expected, and the byte after 0xD1 is the
    // result.
    std::int64_t intervall = von_mcu / aufbau.restart;
    const std::int64_t ziel = mcu / aufbau.restart;
    for (std::size_t p = naechster_marker(daten, von, groesse); p + 1 < groesse;
         p = naechster_marker(daten, p + 2, groesse)) {
        if (daten[p + 1] != 0xD0 + (intervall & 7)) return std::nullopt;
        if (++intervall == ziel) return p + 2;
    }
    return std::nullopt;
}

bool scan_endet_sauber(const JpegAufbau& aufbau, const std::uint8_t* daten, std::size_t groesse) {
    // restart markers may stand anywhere up to the end of the image, stray ones too
    for (std::size_t p = naechster_marker(daten, aufbau.scan_anfang, groesse); p + 1 < groesse;
         p = naechster_marker(daten, p + 2, groesse)) {
        const std::uint8_t m = daten[p + 1];
        if (m == 0xD9) return true;
        if (!ist_restart(m)) return false;
    }
    return false;
}

std::optional<std::size_t> nach_fuellbits(const std::uint8_t* daten, std::size_t groesse, BitStelle ende) {
    if (ende.bit == 0) return ende.byte;
    if (ende.byte >= groesse) return std::nullopt;
    // With bit 3, three bits are data and maske is 0x1F.
    const unsigned maske = (1u << (8 - ende.bit)) - 1;
    if ((daten[ende.byte] & maske) != maske) return std::nullopt;
    return ende.byte + gestopft_breit(daten, ende.byte);
}
