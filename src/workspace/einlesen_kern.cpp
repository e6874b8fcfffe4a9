#include "workspace/einlesen_kern.h"

#include "platform/geraete.h"
#include "platform/spur.h"
#include "workspace/band_datei.h"
#include "workspace/band_dekodieren.h"
#include "workspace/jpeg_lesen.h"
#include "workspace/skalieren.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

AnzeigeMasse anzeige_masse(int w, int h, int cw, int ch, double verhaeltnis) {
    AnzeigeMasse m;
    if ((w > cw || h > ch) && cw > 0 && ch > 0) {
        const double fb = static_cast<double>(w) / cw;
        const double fh = static_cast<double>(h) / ch;
        m.faktor = static_cast<float>(fb > fh ? fb : fh);
    }
    // +0.4, not +0.5: a fraction rounds up only from 0.6, and the float factor's rounding is absorbed
    m.breite = static_cast<int>(w / static_cast<double>(m.faktor) + 0.4);
    m.hoehe = static_cast<int>(h / static_cast<double>(m.faktor) + 0.4);
    if (std::isfinite(verhaeltnis) && verhaeltnis > 0.0) m.verhaeltnis = verhaeltnis;
    m.geraete_breite = geraete_laenge(m.breite, m.verhaeltnis);
    m.geraete_hoehe = geraete_laenge(m.hoehe, m.verhaeltnis);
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

// Makes the display copy on a thread of its own, a few rows behind the decoder; stopped and joined when
// destroyed.
class Begleiter {
  public:
    explicit Begleiter(AnzeigeNachlauf& nachlauf) : nachlauf_(nachlauf) {}
    ~Begleiter() { beenden(); }

    // false when no thread could be started
    bool starten() {
        try {
            faden_ = std::thread(&Begleiter::laufen, this);
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // The first n source rows are final; the lock orders their pixels before the thread reads them.
    void melden(int n) {
        {
            const std::lock_guard<std::mutex> sperre(sperre_);
            angesagt_ = n;
        }
        signal_.notify_one();
    }

    // Waits until every row announced so far is made.
    void beenden() {
        if (!faden_.joinable()) return;
        {
            const std::lock_guard<std::mutex> sperre(sperre_);
            ende_ = true;
        }
        signal_.notify_one();
        faden_.join();
    }

  private:
    void laufen() {
        int fertig = 0;
        for (;;) {
            int n = 0;
            {
                std::unique_lock<std::mutex> sperre(sperre_);
                signal_.wait(sperre, [&] { return angesagt_ > fertig || ende_; });
                n = angesagt_;
                if (n == fertig) return;
            }
            nachlauf_.quellzeilen(n);
            fertig = n;
        }
    }

    AnzeigeNachlauf& nachlauf_;
    std::mutex sperre_;
    std::condition_variable signal_;
    int angesagt_ = 0;
    bool ende_ = false;
    std::thread faden_;
};

// The photo's pixmap and, following the decoder row by row or each band on its thread, its display copy.
class EinleseZiel final : public BandZiel {
  public:
    EinleseZiel(int cw, int ch, double verhaeltnis, std::uint64_t grenze, const EinleseWeise& weise)
        : cw_(cw), ch_(ch), verhaeltnis_(verhaeltnis), grenze_(grenze), nebenher_(weise.nebenher),
          spur_(weise.spur), vorgaenger_(weise.vorgaenger) {}

    // The photo's memory before the file is read: the shown photo's where it fits, else fresh memory whose
    // pages are mapped on another core while the file is read. grenze is the intake's bound less what the
    // bands hold beside the photo.
    void vorbereiten(int breite, int hoehe, int kanaele, std::uint64_t grenze) {
        grenze_ = grenze;
        if (passt(breite, hoehe, kanaele)) vorgaenger_nehmen(breite, hoehe, kanaele);
        if (!foto_holen(breite, hoehe, kanaele)) return;
        if (reserve_.leer()) vorbelegung_.emplace(*foto);
        spur_markieren(spur_, reserve_.leer() ? "speicher angelegt" : "speicher des alten fotos");
    }

    // The file is in: the decoders map what is left as they go.
    void vorbelegung_beenden() { vorbelegung_.reset(); }

    void grenze_setzen(std::uint64_t grenze) { grenze_ = grenze; }

    std::uint8_t* anlegen(int breite, int hoehe, int kanaele) override {
        const bool vorbereitet =
            foto && foto->breite == breite && foto->hoehe == hoehe && foto->kanaele == kanaele;
        if (!vorbereitet) {
            vorbelegung_.reset();
            foto.reset();
            if (!foto_holen(breite, hoehe, kanaele)) return nullptr;
            spur_markieren(spur_, "speicher angelegt");
        }
        // a side of 0 gives no copy, and a photo without one is still a photo
        const bool mit_kopie = masse.breite > 0 && masse.hoehe > 0;
        if (mit_kopie && !nachlauf_.beginnen(foto->sicht(), masse.geraete_breite, masse.geraete_hoehe)) {
            foto.reset();
            return nullptr;
        }
        // from here on the decoders write: the shown photo's pixels are gone
        if (!reserve_.leer()) reserve_beschrieben_ = true;
        // bands write in several places at once, each touching its own pages
        if (baender_) return foto->speicher.get();
        if (reserve_.leer()) vorbelegung_.emplace(*foto);
        if (mit_kopie && nebenher_) {
            begleiter_.emplace(nachlauf_);
            if (!begleiter_->starten()) begleiter_.reset();
        }
        return foto->speicher.get();
    }

    void zeilen_fertig(int n) override {
        if (begleiter_)
            begleiter_->melden(n);
        else
            nachlauf_.quellzeilen(n);
    }

    void bandzeilen(int anfang, int bis, int& gemacht) override {
        if (gemacht < 0) gemacht = nachlauf_.zielzeilen(anfang, anfang).first;
        const int ende = nachlauf_.zielzeilen(anfang, bis).second;
        nachlauf_.zeilen_machen(gemacht, ende);
        if (ende > gemacht) gemacht = ende;
    }

    // Decoding in bands from now on, until zuruecksetzen.
    void baender_an() { baender_ = true; }

    // All bands are in: the display rows that straddle a border between bands (the bands made the rest).
    void baender_fertig(const std::vector<int>& grenzen, int zielhoehe) {
        int gemacht = 0;
        for (std::size_t k = 0; k + 1 < grenzen.size(); ++k) {
            const auto [von, bis] = nachlauf_.zielzeilen(grenzen[k], grenzen[k + 1]);
            nachlauf_.zeilen_machen(gemacht, von);
            gemacht = std::max(gemacht, bis);
        }
        nachlauf_.zeilen_machen(gemacht, zielhoehe);
        nachlauf_.alle_gemacht();
    }

    // Back to before anlegen, for one decoder after the bands failed: the photo's memory is given back
    // first, so the bound holds.
    void zuruecksetzen() {
        begleiter_.reset();
        vorbelegung_.reset();
        foto.reset();
        baender_ = false;
        // nothing written yet: the shown photo gets its memory back as it was
        if (!reserve_.leer() && !reserve_beschrieben_) {
            *vorgaenger_ = std::move(reserve_);
            reserve_ = Pixmap{};
        }
    }

    Rgb32Bild anzeige() {
        if (begleiter_) begleiter_->beenden();
        Rgb32Bild bild = nachlauf_.ergebnis();
        bild.verhaeltnis = masse.verhaeltnis;
        return bild;
    }

    std::optional<Pixmap> foto;
    AnzeigeMasse masse;

  private:
    // Whether the photo and its display copy fit the bound; sets the display size.
    bool passt(int breite, int hoehe, int kanaele) {
        masse = anzeige_masse(breite, hoehe, cw_, ch_, verhaeltnis_);
        const auto bedarf = einlese_bedarf(breite, hoehe, kanaele, masse.geraete_breite, masse.geraete_hoehe);
        return bedarf && *bedarf <= grenze_ && pixmap_passt(breite, hoehe, kanaele, grenze_);
    }

    // The shown photo's memory for the new one, where it holds it and nothing else shares it.
    void vorgaenger_nehmen(int breite, int hoehe, int kanaele) {
        if (!vorgaenger_ || vorgaenger_->speicher.use_count() != 1) return;
        if (!pixmap_in(*vorgaenger_, breite, hoehe, kanaele)) return;
        reserve_ = std::move(*vorgaenger_);
        *vorgaenger_ = Pixmap{};
        reserve_beschrieben_ = false;
    }

    // The photo's pixmap within the bound, with its display size; false when it does not fit.
    bool foto_holen(int breite, int hoehe, int kanaele) {
        if (!passt(breite, hoehe, kanaele)) return false;
        foto = reserve_.leer() ? pixmap_anlegen(breite, hoehe, kanaele)
                               : pixmap_in(reserve_, breite, hoehe, kanaele);
        return foto.has_value();
    }

    int cw_, ch_;
    double verhaeltnis_;
    std::uint64_t grenze_;
    bool nebenher_;
    Spur* spur_;
    Pixmap* vorgaenger_;
    // the shown photo, while the new one is decoded into its memory
    Pixmap reserve_;
    bool reserve_beschrieben_ = false;
    bool baender_ = false;
    AnzeigeNachlauf nachlauf_;
    std::optional<Vorbelegung> vorbelegung_;
    // declared last, so it is joined first, before the copy it writes is gone
    std::optional<Begleiter> begleiter_;
};

} // namespace

namespace {

// Decodes in bands where the file allows, else (or after a band failed) with one decoder from memory.
LeseErgebnis in_baendern(const BandDatei& datei, const EinleseWeise& weise, EinleseZiel& ziel) {
    const std::uint8_t* inhalt = datei.bytes.get();
    ziel.baender_an();
    std::vector<int> grenzen;
    const BandEinteilung e{weise.baender, BandEinteilung{}.stueck, weise.bericht};
    if (baender_dekodieren(inhalt, datei.groesse, *datei.aufbau, e, ziel, grenzen)) {
        spur_markieren(weise.spur, "in baendern dekodiert");
        ziel.baender_fertig(grenzen, ziel.masse.geraete_hoehe);
        spur_markieren(weise.spur, "anzeige an den grenzen");
        return LeseErgebnis::Gelesen;
    }
    ziel.zuruecksetzen();
    spur_markieren(weise.spur, "baender gescheitert");
    const LeseErgebnis gelesen = jpeg_dekodieren(inhalt, datei.groesse, ziel);
    spur_markieren(weise.spur, "ein dekodierer");
    return gelesen;
}

} // namespace

EinleseWeise einlese_weise_aller_kerne(double verhaeltnis) {
    const int kerne = rechenkerne();
    return EinleseWeise{kerne, kerne > 1, nullptr, verhaeltnis};
}

EinleseErgebnis foto_einlesen(const std::string& pfad, int cw, int ch, std::uint64_t grenze) {
    return foto_einlesen(pfad, cw, ch, grenze, einlese_weise_aller_kerne());
}

EinleseErgebnis foto_einlesen(const std::string& pfad, int cw, int ch, std::uint64_t grenze, bool nebenher) {
    return foto_einlesen(pfad, cw, ch, grenze, EinleseWeise{1, nebenher});
}

EinleseErgebnis foto_einlesen(const std::string& pfad, int cw, int ch, std::uint64_t grenze,
                              EinleseWeise weise) {
    EinleseErgebnis e;
    // the file's bytes count against the bound while they are held; a file they would not fit beside its
    // photo is read from disk by one decoder
    EinleseZiel ziel(cw, ch, weise.verhaeltnis, grenze, weise);
    BandDatei datei;
    if (weise.baender > 1)
        datei = band_datei_laden(pfad, cw, ch, grenze, BandEinteilung{weise.baender}, weise.verhaeltnis,
                                 [&](const JpegAufbau& a, std::uint64_t neben) {
                                     ziel.vorbereiten(a.breite, a.hoehe, a.komponenten, grenze - neben);
                                 });
    ziel.vorbelegung_beenden();
    spur_markieren(weise.spur, "datei gelesen");
    LeseErgebnis gelesen = LeseErgebnis::KeinJpeg;
    if (datei.bytes) {
        gelesen = in_baendern(datei, weise, ziel);
    } else {
        // one decoder from disk: the photo prepared for the bands goes back, so the bound holds
        ziel.zuruecksetzen();
        ziel.grenze_setzen(grenze);
        if (weise.baender > 1 && weise.bericht) *weise.bericht = BandBericht{BandAblehnung::NichtGelesen};
        gelesen = jpeg_dekodieren(pfad, ziel);
        spur_markieren(weise.spur, "ein dekodierer von der platte");
    }
    datei = BandDatei{};
    spur_markieren(weise.spur, "datei freigegeben");
    switch (gelesen) {
    case LeseErgebnis::Gelesen:
        break;
    case LeseErgebnis::KeinJpeg:
        e.fehler = EinleseFehler::KeinJpeg;
        return e;
    case LeseErgebnis::ZuGross:
        e.fehler = EinleseFehler::ZuGross;
        return e;
    }
    // the copy first: its thread reads the photo until then
    e.bild.anzeige = ziel.anzeige();
    spur_markieren(weise.spur, "anzeige fertig");
    e.bild.foto = std::move(*ziel.foto);
    e.bild.masse = ziel.masse;
    return e;
}
