#include "workspace/einlesen_kern.h"

#include "workspace/jpeg_lesen.h"
#include "workspace/skalieren.h"

AnzeigeMasse anzeige_masse(int w, int h, int cw, int ch) {
    AnzeigeMasse m;
    if ((w > cw || h > ch) && cw > 0 && ch > 0) {
        const double fb = static_cast<double>(w) / cw;
        const double fh = static_cast<double>(h) / ch;
        m.faktor = static_cast<float>(fb > fh ? fb : fh);
    }
    // +0.4, not +0.5: a fraction rounds up only from 0.6, and the float factor's rounding is absorbed
    m.breite = static_cast<int>(w / static_cast<double>(m.faktor) + 0.4);
    m.hoehe = static_cast<int>(h / static_cast<double>(m.faktor) + 0.4);
    return m;
}

std::optional<std::uint64_t> einlese_bedarf(int w, int h, int kanaele, int anzeige_b, int anzeige_h) {
    if (w < 0 || h < 0 || kanaele < 0 || anzeige_b < 0 || anzeige_h < 0) return std::nullopt;
    std::uint64_t foto = 0, kopie = 0, summe = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), &foto) ||
        __builtin_mul_overflow(foto, static_cast<std::uint64_t>(kanaele), &foto) ||
        __builtin_mul_overflow(static_cast<std::uint64_t>(anzeige_b), static_cast<std::uint64_t>(anzeige_h),
                               &kopie) ||
        __builtin_mul_overflow(kopie, std::uint64_t{4}, &kopie) ||
        __builtin_add_overflow(foto, kopie, &summe))
        return std::nullopt;
    return summe;
}

namespace {

// The photo's pixmap and, following the decoder row by row, its display copy.
class EinleseZiel final : public JpegZiel {
  public:
    EinleseZiel(int cw, int ch, std::uint64_t grenze) : cw_(cw), ch_(ch), grenze_(grenze) {}

    std::uint8_t* anlegen(int breite, int hoehe, int kanaele) override {
        masse = anzeige_masse(breite, hoehe, cw_, ch_);
        const auto bedarf = einlese_bedarf(breite, hoehe, kanaele, masse.breite, masse.hoehe);
        if (!bedarf || *bedarf > grenze_ || !pixmap_passt(breite, hoehe, kanaele, grenze_)) return nullptr;
        foto = pixmap_anlegen(breite, hoehe, kanaele);
        if (!foto) return nullptr;
        // a side of 0 gives no copy, and a photo without one is still a photo
        const bool mit_kopie = masse.breite > 0 && masse.hoehe > 0;
        if (mit_kopie && !nachlauf_.beginnen(foto->sicht(), masse.breite, masse.hoehe)) {
            foto.reset();
            return nullptr;
        }
        vorbelegung_.emplace(*foto);
        return foto->speicher.get();
    }

    void zeilen_fertig(int n) override { nachlauf_.quellzeilen(n); }

    QImage anzeige() { return nachlauf_.ergebnis(); }

    std::optional<Pixmap> foto;
    AnzeigeMasse masse;

  private:
    int cw_, ch_;
    std::uint64_t grenze_;
    AnzeigeNachlauf nachlauf_;
    std::optional<Vorbelegung> vorbelegung_;
};

} // namespace

EinleseErgebnis foto_einlesen(const QString& pfad, int cw, int ch, std::uint64_t grenze) {
    EinleseErgebnis e;
    EinleseZiel ziel(cw, ch, grenze);
    switch (jpeg_dekodieren(pfad, ziel)) {
    case LeseErgebnis::Gelesen:
        break;
    case LeseErgebnis::KeinJpeg:
        e.fehler = EinleseFehler::KeinJpeg;
        return e;
    case LeseErgebnis::ZuGross:
        e.fehler = EinleseFehler::ZuGross;
        return e;
    }
    e.bild.foto = std::move(*ziel.foto);
    e.bild.masse = ziel.masse;
    e.bild.anzeige = ziel.anzeige();
    return e;
}
