#include "vergleiche.h"

#include "export/jpeg_baender.h"
#include "export/jpeg_schreiben.h"
#include "platform/system.h"
#include "workspace/band_dekodieren.h"
#include "workspace/einlesen_kern.h"
#include "workspace/jpeg_lesen.h"
#include "zufall.h"

#include <QFile>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr auto ohne_grenze = std::numeric_limits<std::uint64_t>::max();

// The comparisons' own choices, drawn once before any runs so a rerun of the seed makes the same ones.
struct Wahl {
    // a small piece size for each band count 2..8, log-uniform in 1..4096 bytes
    std::size_t stueck[7];
    int einlese_baender;
    int leinwand_b, leinwand_h;
    bool ganz;
    int kodier_baender[2];
    // the rectangle encoded when not the whole photo (fractions of the photo)
    double x, y, b, h;

    explicit Wahl(std::uint64_t saat) {
        Zufall z(saat ^ 0xC0FFEE5EEDull);
        for (std::size_t& s : stueck)
            s = static_cast<std::size_t>(z.log_gleich(1, 4097));
        einlese_baender = z.zwischen(2, 8);
        leinwand_b = static_cast<int>(z.log_gleich(8, 2561));
        leinwand_h = static_cast<int>(z.log_gleich(8, 1601));
        ganz = z.mal(1, 2);
        kodier_baender[0] = z.zwischen(2, 8);
        kodier_baender[1] = z.zwischen(2, 8);
        x = z.anteil();
        y = z.anteil();
        b = z.anteil();
        h = z.anteil();
    }
};

// The rows where two pictures differ, as "192 Zeilen abweichend (576-767)"; empty when none does.
std::string zeilen_vergleichen(const std::uint8_t* a, std::ptrdiff_t abstand_a, const std::uint8_t* b,
                               std::ptrdiff_t abstand_b, int hoehe, std::size_t zeilenbytes) {
    int erste = -1, letzte = -1, anzahl = 0;
    for (int y = 0; y < hoehe; ++y)
        if (std::memcmp(a + y * abstand_a, b + y * abstand_b, zeilenbytes) != 0) {
            if (erste < 0) erste = y;
            letzte = y;
            ++anzahl;
        }
    if (anzahl == 0) return {};
    return std::to_string(anzahl) + " Zeilen abweichend (" + std::to_string(erste) + "-" +
           std::to_string(letzte) + ")";
}

// One decoder's picture in a pixmap, which the encoder comparisons then take as their input.
class Referenz final : public JpegZiel {
  public:
    std::uint8_t* anlegen(int breite, int hoehe, int kanaele) override {
        std::optional<Pixmap> p = pixmap_anlegen(breite, hoehe, kanaele);
        if (!p) return nullptr;
        bild = std::move(*p);
        return bild.zeile(0);
    }
    void zeilen_fertig(int) override {}

    Pixmap bild;
};

// The band decode's picture in a buffer reused from band count to band count, filled anew each time so
// that a row no band wrote cannot keep the right bytes of an earlier run.
class BandPuffer final : public BandZiel {
  public:
    explicit BandPuffer(std::vector<std::uint8_t>& pixel, std::uint8_t fuellung)
        : pixel_(pixel), fuellung_(fuellung) {}
    std::uint8_t* anlegen(int breite, int hoehe, int kanaele) override {
        b = breite;
        h = hoehe;
        k = kanaele;
        pixel_.resize(static_cast<std::size_t>(b) * static_cast<std::size_t>(h) *
                      static_cast<std::size_t>(k));
        std::memset(pixel_.data(), fuellung_, pixel_.size());
        return pixel_.data();
    }
    void zeilen_fertig(int) override {}
    void bandzeilen(int, int, int&) override {}

    int b = 0, h = 0, k = 0;

  private:
    std::vector<std::uint8_t>& pixel_;
    std::uint8_t fuellung_;
};

// What is wrong with a band decode that says it succeeded; empty when it gave one decoder's bytes.
std::string band_abweichung(LeseErgebnis r, const Pixmap& ref, const BandPuffer& ziel,
                            const std::vector<std::uint8_t>& pixel, const std::vector<int>& grenzen) {
    if (r != LeseErgebnis::Gelesen) return "Bänder melden Erfolg, ein Dekoder nicht";
    if (ziel.b != ref.breite || ziel.h != ref.hoehe || ziel.k != ref.kanaele) return "andere Maße";
    bool grenzen_gut = grenzen.size() >= 2 && grenzen.front() == 0 && grenzen.back() == ref.hoehe;
    for (std::size_t i = 1; i < grenzen.size(); ++i)
        grenzen_gut = grenzen_gut && grenzen[i - 1] < grenzen[i];
    if (!grenzen_gut) return "Bandgrenzen ungültig";
    const std::size_t zeile = static_cast<std::size_t>(ref.breite) * static_cast<std::size_t>(ref.kanaele);
    return zeilen_vergleichen(pixel.data(), static_cast<std::ptrdiff_t>(zeile), ref.zeile(0),
                              ref.zeilenabstand, ref.hoehe, zeile);
}

// baender_dekodieren in 2..8 bands, each with the default piece size and a small one, against ref.
void baender_vergleichen(const std::vector<std::uint8_t>& jpeg, LeseErgebnis r, const Pixmap& ref,
                         const Wahl& w, Ausgang& a) {
    std::vector<std::uint8_t> pixel;
    for (int n = 2; n <= 8; ++n)
        for (const std::size_t stueck : {BandEinteilung{}.stueck, w.stueck[n - 2]}) {
            BandPuffer ziel(pixel, static_cast<std::uint8_t>(0x5A + n));
            std::vector<int> grenzen;
            ++a.vergleiche;
            BandBericht bericht;
            if (!baender_dekodieren(jpeg.data(), jpeg.size(), BandEinteilung{n, stueck, &bericht}, ziel,
                                    grenzen)) {
                ++a.abgelehnt;
                a.ablehnungen.push_back(std::to_string(n) + " Bänder, Stück " + std::to_string(stueck) +
                                        ": " + ablehnung_text(bericht.grund));
                // a check that fails on a file libjpeg wrote means the band path made a wrong stream: the
                // user would not see it, but it is a fault all the same
                if (!bericht.stuecke_gut || !bericht.kontext_gut)
                    a.befunde.push_back(
                        {"Prüfung der Bänder", n, stueck,
                         bericht.stuecke_gut ? "Kontextzeilen ungleich" : "Stück endet falsch"});
                continue;
            }
            ++a.genommen;
            std::string fehler = band_abweichung(r, ref, ziel, pixel, grenzen);
            if (!fehler.empty())
                a.befunde.push_back({"Bänder gegen einen Dekoder", n, stueck, std::move(fehler)});
        }
}

// What differs between two intakes: refusal, photo, scale and display copy; empty when nothing does.
std::string einlesen_abweichung(const EinleseErgebnis& eins, const EinleseErgebnis& viele) {
    if (eins.fehler != viele.fehler) return "anderes Ergebnis (Fehler gegen Foto)";
    const Pixmap& a = eins.bild.foto;
    const Pixmap& b = viele.bild.foto;
    if (a.leer() != b.leer()) return "Foto fehlt auf einer Seite";
    if (a.leer()) return {};
    if (a.breite != b.breite || a.hoehe != b.hoehe || a.kanaele != b.kanaele) return "Foto: andere Maße";
    const std::size_t zeile = static_cast<std::size_t>(a.breite) * static_cast<std::size_t>(a.kanaele);
    std::string foto =
        zeilen_vergleichen(b.zeile(0), b.zeilenabstand, a.zeile(0), a.zeilenabstand, a.hoehe, zeile);
    if (!foto.empty()) return "Foto: " + foto;
    const AnzeigeMasse& ma = eins.bild.masse;
    const AnzeigeMasse& mb = viele.bild.masse;
    if (ma.faktor != mb.faktor || ma.breite != mb.breite || ma.hoehe != mb.hoehe) return "andere Anzeigemaße";
    const Rgb32Bild& ka = eins.bild.anzeige;
    const Rgb32Bild& kb = viele.bild.anzeige;
    if (ka.breite != kb.breite || ka.hoehe != kb.hoehe || ka.leer() != kb.leer() ||
        ka.verhaeltnis != kb.verhaeltnis)
        return "Anzeigekopie: andere Maße oder Form";
    if (ka.leer()) return {};
    std::string kopie = zeilen_vergleichen(kb.zeile(0), kb.zeilenabstand, ka.zeile(0), ka.zeilenabstand,
                                           ka.hoehe, static_cast<std::size_t>(ka.breite) * 4);
    return kopie.empty() ? kopie : "Anzeigekopie: " + kopie;
}

// foto_einlesen in bands against one decoder, from the file written to pfad.
void einlesen_vergleichen(const std::vector<std::uint8_t>& jpeg, const QString& pfad, const Wahl& w,
                          Pixmap& vorher, Ausgang& a) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        datei.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size())) !=
            static_cast<qint64>(jpeg.size())) {
        a.befunde.push_back({"Einlesen: Datei nicht geschrieben", 0, 0, pfad.toStdString()});
        return;
    }
    datei.close();
    ++a.vergleiche;
    const EinleseErgebnis eins =
        foto_einlesen(lokaler_pfad(pfad), w.leinwand_b, w.leinwand_h, ohne_grenze, EinleseWeise{1, false});
    EinleseWeise weise{w.einlese_baender, false};
    weise.vorgaenger = &vorher;
    const std::uint8_t* alter_speicher = vorher.speicher.get();
    const EinleseErgebnis viele =
        foto_einlesen(lokaler_pfad(pfad), w.leinwand_b, w.leinwand_h, ohne_grenze, weise);
    a.im_alten_speicher = alter_speicher && viele.bild.foto.speicher.get() == alter_speicher;
    if (!viele.fehler) vorher = viele.bild.foto;
    const std::string fehler = einlesen_abweichung(eins, viele);
    if (!fehler.empty())
        a.befunde.push_back({"Einlesen in Bändern gegen einen Dekoder", w.einlese_baender, 0,
                             "Leinwand " + std::to_string(w.leinwand_b) + "x" + std::to_string(w.leinwand_h) +
                                 ", " + fehler});
}

// The first byte where two streams differ, with both lengths.
std::string strom_abweichung(const QByteArray& baender, const QByteArray& einzeln) {
    qsizetype i = 0;
    while (i < baender.size() && i < einzeln.size() && baender[i] == einzeln[i])
        ++i;
    return "Strom weicht ab Byte " + std::to_string(i) + " ab (" + std::to_string(baender.size()) +
           " gegen " + std::to_string(einzeln.size()) + " Bytes)";
}

// jpeg_baender_kodieren against jpeg_einzeln_kodieren on the whole photo or a rectangle of it.
void kodieren_vergleichen(const Pixmap& ref, const Wahl& w, Ausgang& a) {
    PixmapSicht sicht = ref.sicht();
    std::string was = "Kodieren in Bändern gegen einen Kodierer (ganzes Foto)";
    if (!w.ganz) {
        const int b = 1 + static_cast<int>(w.b * ref.breite);
        const int h = 1 + static_cast<int>(w.h * ref.hoehe);
        const int x = static_cast<int>(w.x * (ref.breite - b + 1));
        const int y = static_cast<int>(w.y * (ref.hoehe - h + 1));
        sicht = ref.sicht(x, y, b, h);
        was = "Kodieren in Bändern gegen einen Kodierer (Ausschnitt " + std::to_string(b) + "x" +
              std::to_string(h) + " bei " + std::to_string(x) + "," + std::to_string(y) + ")";
    }
    const std::optional<QByteArray> einzeln = jpeg_einzeln_kodieren(sicht);
    for (const int n : w.kodier_baender) {
        ++a.vergleiche;
        const std::optional<QByteArray> baender = jpeg_baender_kodieren(sicht, n);
        if (!baender) {
            ++a.nicht_kodiert;
            continue;
        }
        ++a.kodiert;
        if (!einzeln)
            a.befunde.push_back({was, n, 0, "ein Kodierer gibt keinen Strom, die Bänder einen"});
        else if (*baender != *einzeln)
            a.befunde.push_back({was, n, 0, strom_abweichung(*baender, *einzeln)});
    }
}

} // namespace

Ausgang datei_vergleichen(const Fall& f, const std::vector<std::uint8_t>& jpeg, const QString& pfad,
                          Pixmap& vorher) {
    const Wahl w(f.saat);
    Ausgang a;
    {
        Referenz ref;
        const LeseErgebnis r = jpeg_dekodieren(jpeg.data(), jpeg.size(), ref);
        baender_vergleichen(jpeg, r, ref.bild, w, a);
        if (r == LeseErgebnis::Gelesen) kodieren_vergleichen(ref.bild, w, a);
    }
    // the reference is gone before the intake holds its two photos: one file's pictures at a time, beside
    // the last file's photo, whose memory the band intake usually takes
    einlesen_vergleichen(jpeg, pfad, w, vorher, a);
    return a;
}
