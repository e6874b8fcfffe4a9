#include "workspace/band_datei.h"

#include "platform/datei.h"
#include "platform/pixmap.h"
#include "workspace/einlesen_kern.h"

#include <cstring>
#include <new>

namespace {

// Files above this size are read from disk by one decoder, never held in memory whole.
constexpr std::uint64_t hoechstens_im_speicher = std::uint64_t{256} << 20;

// A header larger than this (camera files hold their thumbnails and profiles in a few hundred KiB) is left to
// one decoder.
constexpr std::size_t hoechstens_kopf = std::size_t{4} << 20;

// The first n bytes of datei (fewer at its end); empty on a read error.
std::vector<std::uint8_t> anfang_lesen(const OffeneDatei& datei, std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    const std::optional<std::size_t> gelesen = datei.lesen(bytes.data(), n);
    bytes.resize(gelesen.value_or(0));
    return bytes;
}

// The bytes the bands would hold beside the photo's pixels, or none when they do not fit grenze.
std::optional<std::uint64_t> band_bedarf(const JpegAufbau& a, std::uint64_t dateigroesse, int cw, int ch,
                                         double verhaeltnis, std::uint64_t grenze, BandEinteilung e) {
    const AnzeigeMasse m = anzeige_masse(a.breite, a.hoehe, cw, ch, verhaeltnis);
    const std::optional<std::uint64_t> bild =
        einlese_bedarf(a.breite, a.hoehe, a.komponenten, m.geraete_breite, m.geraete_hoehe);
    if (!bild) return std::nullopt;
    const std::uint64_t neben = dateigroesse + band_speicher(a, e);
    if (*bild > grenze || neben > grenze - *bild) return std::nullopt;
    return neben;
}

} // namespace

BandDatei band_datei_laden(const std::string& pfad, int cw, int ch, std::uint64_t grenze, BandEinteilung e,
                           double verhaeltnis, const VorDemLesen& vor_dem_lesen) {
    BandDatei d;
    if (e.baender < 2) return d;
    const OffeneDatei datei(pfad);
    const std::uint64_t groesse = datei.groesse().value_or(0);
    if (groesse == 0 || groesse > hoechstens_im_speicher) return d;
    try {
        std::vector<std::uint8_t> kopf;
        std::optional<JpegAufbau> a =
            kopf_lesen([&](std::size_t n) { return anfang_lesen(datei, n); }, hoechstens_kopf, &kopf);
        if (!a) return d;
        const std::optional<std::uint64_t> neben = band_bedarf(*a, groesse, cw, ch, verhaeltnis, grenze, e);
        if (!neben) return d;
        if (vor_dem_lesen) vor_dem_lesen(*a, *neben);
        // read into fresh memory as it is: zeroing it first would touch every page twice
        d.bytes = speicher_anlegen(static_cast<std::size_t>(groesse));
        if (!d.bytes) return BandDatei{};
        d.groesse = static_cast<std::size_t>(groesse);
        if (datei.lesen(d.bytes.get(), d.groesse) != d.groesse) return BandDatei{};
        // the header is read once: the file must still begin with the bytes it was read from
        if (std::memcmp(kopf.data(), d.bytes.get(), a->scan_anfang) != 0) return BandDatei{};
        d.neben = *neben;
        d.aufbau = std::move(a);
    } catch (const std::bad_alloc&) {
        return BandDatei{};
    }
    return d;
}
