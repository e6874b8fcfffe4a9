#pragma once
// Bilinear resizing of pixmaps, bit-exact on every machine: the display copy and the export share it.

#include "platform/pixmap.h"

#include <memory>
#include <optional>
#include <utility>

// A breite x hoehe pixmap mixed from quelle (same channels); none for a side <= 0, no source or no memory.
// Large results are made in bands on up to four threads, all joined before it returns.
std::optional<Pixmap> bilinear_skalieren(const PixmapSicht& quelle, int breite, int hoehe);

// The same on faeden threads (1 to 4, no more than there are rows), whatever the size: the public function
// chooses the count, tests compare the counts.
std::optional<Pixmap> bilinear_skalieren_faeden(const PixmapSicht& quelle, int breite, int hoehe, int faeden);

// The same values as RGB32 (0xffRRGGBB, grey as equal channels) in one call; empty on failure. The
// program makes its display copy with AnzeigeNachlauf; this whole-picture form is the tests' reference for
// it.
Rgb32Bild bilinear_skalieren_anzeige(const PixmapSicht& quelle, int breite, int hoehe);

// The RGB32 resize made while the source's rows arrive from the top: a target row needs only its two source
// rows, so each is made as soon as they are there, while they are still in the cache. Same values as
// bilinear_skalieren_anzeige.
class AnzeigeNachlauf {
  public:
    AnzeigeNachlauf();
    ~AnzeigeNachlauf();
    // Plans the copy of quelle (whose rows may still be empty) at breite x hoehe; false for a side <= 0 or
    // when memory runs out.
    bool beginnen(const PixmapSicht& quelle, int breite, int hoehe);
    // The first n source rows are final: makes every target row that reads only from them.
    void quellzeilen(int n);
    // The finished copy, once every source row was announced; empty before, or when nothing was planned.
    Rgb32Bild ergebnis();

    // For sources decoded in bands, out of order: the target rows that read only source rows in [von, bis),
    // as first and one past the last (equal when none).
    std::pair<int, int> zielzeilen(int von, int bis) const;
    // Makes the target rows [von, bis); threads may make disjoint ranges at once.
    void zeilen_machen(int von, int bis);
    // Every target row is made by zeilen_machen: the copy is finished.
    void alle_gemacht();

  private:
    struct Plan;
    std::unique_ptr<Plan> plan_;
};

// Lets RGB rows take the four-lane path where the processor has it (the default), or only the two-lane one;
// both give the same bytes, and tests check each.
void skalieren_breit_erlauben(bool erlaubt);
