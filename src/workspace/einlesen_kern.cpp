#include "workspace/einlesen_kern.h"

#include "workspace/jpeg_lesen.h"
#include "workspace/skalieren.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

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

// The photo's pixmap and, following the decoder row by row, its display copy.
class EinleseZiel final : public JpegZiel {
  public:
    EinleseZiel(int cw, int ch, std::uint64_t grenze, bool nebenher)
        : cw_(cw), ch_(ch), grenze_(grenze), nebenher_(nebenher) {}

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

    QImage anzeige() {
        if (begleiter_) begleiter_->beenden();
        return nachlauf_.ergebnis();
    }

    std::optional<Pixmap> foto;
    AnzeigeMasse masse;

  private:
    int cw_, ch_;
    std::uint64_t grenze_;
    bool nebenher_;
    AnzeigeNachlauf nachlauf_;
    std::optional<Vorbelegung> vorbelegung_;
    // declared last, so it is joined first, before the copy it writes is gone
    std::optional<Begleiter> begleiter_;
};

} // namespace

EinleseErgebnis foto_einlesen(const QString& pfad, int cw, int ch, std::uint64_t grenze) {
    return foto_einlesen(pfad, cw, ch, grenze, rechenkerne() > 1);
}

EinleseErgebnis foto_einlesen(const QString& pfad, int cw, int ch, std::uint64_t grenze, bool nebenher) {
    EinleseErgebnis e;
    EinleseZiel ziel(cw, ch, grenze, nebenher);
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
    // the copy first: its thread reads the photo until then
    e.bild.anzeige = ziel.anzeige();
    e.bild.foto = std::move(*ziel.foto);
    e.bild.masse = ziel.masse;
    return e;
}
