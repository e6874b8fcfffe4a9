#pragma once
// Raster images: 8 bits per channel, one channel (grey) or three (red, green, blue), rows top to bottom.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

// A rectangle of pixels in memory that someone else owns; a view copies nothing.
struct PixmapSicht {
    const std::uint8_t* daten = nullptr;
    int breite = 0;
    int hoehe = 0;
    int kanaele = 0;
    // bytes from one row to the next
    std::ptrdiff_t zeilenabstand = 0;

    const std::uint8_t* zeile(int y) const { return daten + y * zeilenabstand; }
};

// A pixmap owning its pixel memory (shared by its copies and views).
struct Pixmap {
    int breite = 0;
    int hoehe = 0;
    int kanaele = 0;
    std::ptrdiff_t zeilenabstand = 0;
    std::shared_ptr<std::uint8_t> speicher;

    std::uint8_t* zeile(int y) const { return speicher.get() + y * zeilenabstand; }
    bool leer() const { return !speicher; }
    // The whole pixmap as a view.
    PixmapSicht sicht() const;
    // A view of the rectangle at (x, y) of breite x hoehe; the caller keeps it inside the pixmap.
    PixmapSicht sicht(int x, int y, int breite_, int hoehe_) const;
    // The same rectangle as a pixmap that shares this one's memory and keeps it alive; no pixel is copied.
    Pixmap ausschnitt(int x, int y, int breite_, int hoehe_) const;
};

// A picture of 32-bit words 0xffRRGGBB, as the display copy is made before the window takes it over (Qt's
// RGB32 in memory); its memory is shared by its copies.
struct Rgb32Bild {
    int breite = 0;
    int hoehe = 0;
    std::ptrdiff_t zeilenabstand = 0;
    // device pixels per canvas pixel: the screen shows it at breite / verhaeltnis canvas pixels
    double verhaeltnis = 1.0;
    std::shared_ptr<std::uint8_t> speicher;

    std::uint8_t* zeile(int y) const { return speicher.get() + y * zeilenabstand; }
    bool leer() const { return !speicher; }
};

// Whether breite x hoehe x kanaele bytes are plausible to hold: no overflow, no more than the machine's
// memory.
bool pixmap_passt(int breite, int hoehe, int kanaele);

// The same check against a bound of grenze bytes, so callers and tests can set a smaller one.
bool pixmap_passt(int breite, int hoehe, int kanaele, std::uint64_t grenze);

// Bytes of physical memory in the machine (0 when the system does not say): the default bound of a pixmap.
std::uint64_t arbeitsspeicher_bytes();

// A new pixmap with uninitialised pixels, rows packed; none when it does not fit or the allocation fails.
// Large pixmaps go into huge pages where the kernel allows, so filling them costs few page faults, and into
// the memory of the last large block released when that fits: its pages are mapped already.
std::optional<Pixmap> pixmap_anlegen(int breite, int hoehe, int kanaele);

// A new pixmap of breite x hoehe x kanaele in the memory of alt, which it then shares: where alt is large
// (its pages are worth keeping mapped, as for the reuse store) and holds those bytes; none otherwise. alt's
// pixels are overwritten as the new one is filled.
std::optional<Pixmap> pixmap_in(const Pixmap& alt, int breite, int hoehe, int kanaele);

// A block of bytes from the same memory as pixmaps (huge pages, reuse), uninitialised; null when it cannot
// be had. For large buffers that are filled at once, such as a file's bytes.
std::shared_ptr<std::uint8_t> speicher_anlegen(std::size_t bytes);

// A block in huge pages where it is large enough, uninitialised, outside the reuse store (taking it never
// frees the kept block); null when it cannot be had. For buffers that live beside a photo, such as its
// display copy.
std::shared_ptr<std::uint8_t> seiten_anlegen(std::size_t bytes);

// Asks for huge pages on the whole 2 MiB pages inside the anfang .. anfang + bytes of fresh memory allocated
// elsewhere (a QByteArray's), before it is written: filling it then costs a page fault for every 2 MiB, not
// for every 4 KiB. Changes no byte; where the kernel has no huge pages it does nothing.
void grosse_seiten_erbitten(void* anfang, std::size_t bytes);

// Bytes held for reuse: the larger of the large blocks released so far, until taken (counted by the system as
// in use).
std::uint64_t pixmap_vorrat_bytes();

// Gives the memory held for reuse back to the system.
void pixmap_vorrat_freigeben();

// How many cores this process may run on (its affinity), at least 1.
int rechenkerne();

// Maps the pages of a freshly allocated pixmap on another core, top to bottom in slices, while its writer
// fills it from the top, so the writer rarely meets an unmapped page. Only with a second core to run on and
// only for large pixmaps; mapping changes no byte, so the race with the writer is harmless. Stops when
// destroyed.
class Vorbelegung {
  public:
    explicit Vorbelegung(const Pixmap& bild);
    // The same for bytes of any fresh memory from anfang on, whatever their number.
    Vorbelegung(std::uint8_t* anfang, std::size_t bytes);
    ~Vorbelegung();
    Vorbelegung(const Vorbelegung&) = delete;
    Vorbelegung& operator=(const Vorbelegung&) = delete;

  private:
    std::atomic<bool> halt_{false};
    std::thread helfer_;
};
