#pragma once
// One JPEG decoded in bands, each band by its own libjpeg decompressor on its own thread, into one pixmap:
// the rows are those one decompressor gives, byte for byte. A band's decompressor reads the file's headers
// with the band's height and then the band's entropy data, made from the file piece by piece
// (jpeg/bandstrom.h). Each band but the first starts one MCU row early and ends one late, for the upsampler's
// context; the early rows go to a scratch buffer, never into the pixmap, and must equal the rows the band
// above made of them.

#include "jpeg/aufbau.h"
#include "workspace/jpeg_lesen.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Where the band decode puts a picture: the pixmap as JpegZiel says (zeilen_fertig is not called), and the
// rows of each band as they become final.
class BandZiel : public JpegZiel {
  public:
    // Rows [anfang, bis) of the band starting at row anfang are final; called on that band's thread with bis
    // growing. gemacht belongs to the band (-1 at first) for the target to keep its progress in.
    virtual void bandzeilen(int anfang, int bis, int& gemacht) = 0;
};

// Why a band decode left the file to one decoder: the first fault met.
enum class BandAblehnung {
    // decoded in bands
    Keine,
    // not read for bands: its header is not baseline Huffman with one scan, or the file would not fit the
    // memory bound beside the photo
    NichtGelesen,
    // another marker than the end after the scan (restart markers aside)
    ScanEnde,
    // too few MCU rows
    KeineAnfaenge,
    // the walk to a band's start, or the search for its restart marker, failed
    Lauf,
    // a band's first DC values could not be written anew: a category an optimised DC table lacks, with no
    // row near the planned start free of it and no room in the table to add it
    Anfangscode,
    // a band's decoder met a fatal error or a warning, or did not end at the end marker
    Dekodierung,
    // a piece of a band's stream did not end where it should
    Stueck,
    // the rows a band decoded as context differ from the band above's
    Kontext,
    // no memory for the plan
    Speicher,
};

// The reason in a few words, for reports.
const char* ablehnung_text(BandAblehnung grund);

// What the run-time checks of one band decode found, and what they cost.
struct BandBericht {
    BandAblehnung grund = BandAblehnung::Keine;
    // pieces of the bands' streams, each checked to end where it was asked to or at a real marker
    std::int64_t stuecke = 0;
    bool stuecke_gut = true;
    // rows decoded twice (as a band's context and by the band above), compared byte for byte
    std::int64_t kontextzeilen = 0;
    bool kontext_gut = true;
    // time spent in the two checks
    std::int64_t stueck_ns = 0;
    std::int64_t kontext_ns = 0;
};

// How the band decode cuts its work: the most bands, and the bytes of the file a band's stream is made from
// at a time (small pieces let tests put a piece boundary at every kind of byte); bericht, when set, is
// filled.
struct BandEinteilung {
    int baender = 2;
    std::size_t stueck = std::size_t{1} << 16;
    BandBericht* bericht = nullptr;
};

// Decodes the JPEG daten in up to e.baender bands, on e.baender - 1 helper threads and the calling one, all
// joined before it returns. False when the file is not for bands (not baseline Huffman with one scan, too
// small, a marker other than the end after the scan) or when a band met a fault or a warning, or a check
// failed: then ziel's pixels are undefined and one decoder must do it all. On success grenzen holds each
// band's first row and then the height.
bool baender_dekodieren(const std::uint8_t* daten, std::size_t groesse, BandEinteilung e, BandZiel& ziel,
                        std::vector<int>& grenzen);
// The same, with the header of daten already read (aufbau_lesen of its first bytes), so it is read once.
bool baender_dekodieren(const std::uint8_t* daten, std::size_t groesse, const JpegAufbau& aufbau,
                        BandEinteilung e, BandZiel& ziel, std::vector<int>& grenzen);

// Bytes the band decode of a file laid out as a takes beside the file and the pixmap, in e.baender bands at
// most: the bands' stream pieces, scratch rows and decompressors.
std::uint64_t band_speicher(const JpegAufbau& a, BandEinteilung e);
