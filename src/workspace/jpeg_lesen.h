#pragma once
// Reading JPEG files into pixmaps with libjpeg's default decoding (full size, no quantisation).

#include "platform/pixmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <string>

// How a read went: a picture, nothing usable (not JPEG, broken, CMYK), or a picture too big to hold.
enum class LeseErgebnis { Gelesen, KeinJpeg, ZuGross };

// Where the decoder puts a picture, told the size once the header is read and the progress as rows arrive.
class JpegZiel {
  public:
    virtual ~JpegZiel() = default;
    // Memory for breite x hoehe pixels of kanaele channels, rows packed; nullptr when it is too big to hold.
    virtual std::uint8_t* anlegen(int breite, int hoehe, int kanaele) = 0;
    // The first n rows are final.
    virtual void zeilen_fertig(int n) = 0;
};

// Decodes the file at pfad into ziel; warnings pass (a file ending early still gives a picture), a fatal
// error anywhere up to the end of the image, the last marker included, gives KeinJpeg.
LeseErgebnis jpeg_dekodieren(const std::string& pfad, JpegZiel& ziel);

// The same for a JPEG already in memory.
LeseErgebnis jpeg_dekodieren(const std::uint8_t* daten, std::size_t groesse, JpegZiel& ziel);

// Sets the output colour space for a decoder whose header is read and computes the output size; false for
// anything but 8 bits with 1 or 3 components, or a size beyond int.
bool ausgabe_festlegen(jpeg_decompress_struct& info);

// The bytes a decoded picture (with its display copy) may take now: the memory the program may use
// (nahtstellen.speichergrenze when a test set one), plus what the pixmaps hold for reuse.
std::uint64_t einlese_grenze();

// The picture at pfad as a pixmap: grey gives 1 channel, RGB 3; more than grenze bytes is ZuGross; foto
// changes only on success.
LeseErgebnis jpeg_lesen(const std::string& pfad, Pixmap& foto, std::uint64_t grenze = einlese_grenze());
