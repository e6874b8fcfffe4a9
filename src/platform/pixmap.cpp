#include "platform/pixmap.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <sched.h>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace {

// One transparent huge page on x86-64 and most arm64 kernels.
constexpr std::size_t huge_page = std::size_t{2} << 20;

// Below this, keeping the memory for reuse is not worth it.
constexpr std::size_t huge_page_ab = 2 * huge_page;

// From a quarter of a huge page on, fresh memory comes in huge pages: on a virtual machine a small page's
// first touch and every later miss in its page tables cost far more than its bytes (a 3 MB file read into
// small pages took 8 ms, into huge pages under 1 ms; 512 KB 1.7 ms against 0.3 ms).
constexpr std::size_t grosse_seiten_ab = huge_page / 4;

// The memory of the last large pixmap released, kept mapped for the next one that fits.
struct Vorrat {
    std::mutex sperre;
    std::uint8_t* speicher = nullptr;
    std::size_t bytes = 0;
};

Vorrat& vorrat() {
    static Vorrat v;
    return v;
}

// Frees memory from malloc or aligned_alloc; a large block is kept for reuse instead, unless a larger one is
// kept already.
struct Freigabe {
    std::size_t bytes;

    void operator()(std::uint8_t* p) const {
        if (bytes < huge_page_ab) {
            std::free(p);
            return;
        }
        // the larger block stays: it serves the next photo of either size
        std::uint8_t* weg = p;
        {
            const std::lock_guard<std::mutex> sperre(vorrat().sperre);
            if (bytes >= vorrat().bytes) {
                weg = vorrat().speicher;
                vorrat().speicher = p;
                vorrat().bytes = bytes;
            }
        }
        std::free(weg);
    }
};

// The kept block when it holds bytes without wasting more than half of itself; else it is freed, so its pages
// are back before new ones are taken.
std::uint8_t* aus_vorrat(std::size_t bytes, std::size_t& gross) {
    std::uint8_t* p = nullptr;
    {
        const std::lock_guard<std::mutex> sperre(vorrat().sperre);
        p = vorrat().speicher;
        gross = vorrat().bytes;
        vorrat().speicher = nullptr;
        vorrat().bytes = 0;
    }
    if (p && gross >= bytes && gross / 2 <= bytes) return p;
    std::free(p);
    return nullptr;
}

// Fresh memory, in huge pages where it is large enough.
std::uint8_t* neu_holen(std::size_t bytes, std::size_t& gross) {
    gross = bytes;
    if (bytes < grosse_seiten_ab) return static_cast<std::uint8_t*>(std::malloc(bytes));
    gross = (bytes + huge_page - 1) / huge_page * huge_page;
    void* p = std::aligned_alloc(huge_page, gross);
    if (!p) {
        gross = bytes;
        return static_cast<std::uint8_t*>(std::malloc(bytes));
    }
    grosse_seiten_erbitten(p, gross);
    return static_cast<std::uint8_t*>(p);
}

// The kept block where it fits, else fresh memory.
std::uint8_t* speicher_holen(std::size_t bytes, std::size_t& gross) {
    if (bytes >= huge_page_ab)
        if (std::uint8_t* p = aus_vorrat(bytes, gross)) return p;
    return neu_holen(bytes, gross);
}

// Fresh memory costs a page fault (and the kernel zeroing the page) at its first touch; below this size that
// is too little to hand to another thread.
constexpr std::size_t vorbelegen_ab = std::size_t{16} << 20;

void vorbelegen(std::uint8_t* anfang, std::size_t bytes, const std::atomic<bool>* halt) {
    const std::uintptr_t seite = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uintptr_t von = (reinterpret_cast<std::uintptr_t>(anfang) + seite - 1) / seite * seite;
    const std::uintptr_t bis = (reinterpret_cast<std::uintptr_t>(anfang) + bytes) / seite * seite;
    constexpr std::uintptr_t scheibe = std::uintptr_t{4} << 20;
    while (von < bis && !halt->load(std::memory_order_relaxed)) {
        const std::uintptr_t laenge = bis - von < scheibe ? bis - von : scheibe;
        // kernels before 5.14 do not know MADV_POPULATE_WRITE: then the writer maps the pages itself
        if (madvise(reinterpret_cast<void*>(von), laenge, MADV_POPULATE_WRITE) != 0) return;
        von += laenge;
    }
}

// The bytes of bild worth mapping on another core: none below the size where that pays.
std::size_t vorab_bytes(const Pixmap& bild) {
    const std::size_t bytes =
        static_cast<std::size_t>(bild.zeilenabstand) * static_cast<std::size_t>(bild.hoehe);
    return bytes >= vorbelegen_ab ? bytes : 0;
}

} // namespace

PixmapSicht Pixmap::sicht() const {
    return sicht(0, 0, breite, hoehe);
}

PixmapSicht Pixmap::sicht(int x, int y, int breite_, int hoehe_) const {
    PixmapSicht s;
    s.daten = speicher ? zeile(y) + static_cast<std::ptrdiff_t>(x) * kanaele : nullptr;
    s.breite = breite_;
    s.hoehe = hoehe_;
    s.kanaele = kanaele;
    s.zeilenabstand = zeilenabstand;
    return s;
}

Pixmap Pixmap::ausschnitt(int x, int y, int breite_, int hoehe_) const {
    Pixmap teil;
    if (!speicher) return teil;
    // the aliasing constructor: owns what speicher owns, points at the rectangle's first pixel
    teil.speicher =
        std::shared_ptr<std::uint8_t>(speicher, zeile(y) + static_cast<std::ptrdiff_t>(x) * kanaele);
    teil.breite = breite_;
    teil.hoehe = hoehe_;
    teil.kanaele = kanaele;
    teil.zeilenabstand = zeilenabstand;
    return teil;
}

std::uint64_t arbeitsspeicher_bytes() {
    const long seiten = sysconf(_SC_PHYS_PAGES);
    const long seite = sysconf(_SC_PAGESIZE);
    if (seiten <= 0 || seite <= 0) return 0;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(seiten), static_cast<std::uint64_t>(seite), &bytes))
        return std::numeric_limits<std::uint64_t>::max();
    return bytes;
}

bool pixmap_passt(int breite, int hoehe, int kanaele, std::uint64_t grenze) {
    if (breite <= 0 || hoehe <= 0 || (kanaele != 1 && kanaele != 3)) return false;
    std::size_t zeile = 0;
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(breite), static_cast<std::size_t>(kanaele), &zeile))
        return false;
    if (__builtin_mul_overflow(zeile, static_cast<std::size_t>(hoehe), &bytes)) return false;
    // zeile(y) computes offsets as ptrdiff_t
    if (bytes > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max())) return false;
    return bytes <= grenze;
}

bool pixmap_passt(int breite, int hoehe, int kanaele) {
    const std::uint64_t speicher = arbeitsspeicher_bytes();
    // A system that does not tell its memory size still gets the overflow checks.
    return pixmap_passt(breite, hoehe, kanaele,
                        speicher ? speicher : std::numeric_limits<std::uint64_t>::max());
}

std::shared_ptr<std::uint8_t> speicher_anlegen(std::size_t bytes) {
    std::size_t gross = 0;
    std::uint8_t* p = speicher_holen(bytes, gross);
    if (!p) return nullptr;
    try {
        // calls the deleter on p itself when its control block cannot be allocated
        return std::shared_ptr<std::uint8_t>(p, Freigabe{gross});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<std::uint8_t> seiten_anlegen(std::size_t bytes) {
    std::size_t gross = 0;
    std::uint8_t* p = neu_holen(bytes, gross);
    if (!p) return nullptr;
    try {
        // calls the deleter on p itself when its control block cannot be allocated
        return std::shared_ptr<std::uint8_t>(p, [](std::uint8_t* q) { std::free(q); });
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

// Bytes of a pixmap with packed rows; the caller has checked them with pixmap_passt.
std::size_t gepackte_bytes(int breite, int hoehe, int kanaele) {
    return static_cast<std::size_t>(breite) * static_cast<std::size_t>(kanaele) *
           static_cast<std::size_t>(hoehe);
}

// A pixmap of packed rows in speicher; none when speicher is null.
std::optional<Pixmap> gepackt(std::shared_ptr<std::uint8_t> speicher, int breite, int hoehe, int kanaele) {
    if (!speicher) return std::nullopt;
    Pixmap bild;
    bild.speicher = std::move(speicher);
    bild.breite = breite;
    bild.hoehe = hoehe;
    bild.kanaele = kanaele;
    bild.zeilenabstand = static_cast<std::ptrdiff_t>(breite) * kanaele;
    return bild;
}

} // namespace

std::optional<Pixmap> pixmap_anlegen(int breite, int hoehe, int kanaele) {
    if (!pixmap_passt(breite, hoehe, kanaele)) return std::nullopt;
    return gepackt(speicher_anlegen(gepackte_bytes(breite, hoehe, kanaele)), breite, hoehe, kanaele);
}

std::optional<Pixmap> pixmap_in(const Pixmap& alt, int breite, int hoehe, int kanaele) {
    // rows packed: then its bytes from the first pixel on are all its own (a narrower cut's are not)
    if (alt.leer() || alt.hoehe <= 0 ||
        alt.zeilenabstand != static_cast<std::ptrdiff_t>(alt.breite) * alt.kanaele)
        return std::nullopt;
    if (!pixmap_passt(breite, hoehe, kanaele)) return std::nullopt;
    const std::size_t vorhanden = gepackte_bytes(alt.breite, alt.hoehe, alt.kanaele);
    if (vorhanden < huge_page_ab || gepackte_bytes(breite, hoehe, kanaele) > vorhanden) return std::nullopt;
    return gepackt(alt.speicher, breite, hoehe, kanaele);
}

void grosse_seiten_erbitten(void* anfang, std::size_t bytes) {
    const auto a = reinterpret_cast<std::uintptr_t>(anfang);
    const std::uintptr_t von = (a + huge_page - 1) / huge_page * huge_page;
    const std::uintptr_t bis = (a + bytes) / huge_page * huge_page;
    // EINVAL where the kernel has no huge pages: the memory works as it is
    if (anfang && bis > von) (void)madvise(reinterpret_cast<void*>(von), bis - von, MADV_HUGEPAGE);
}

std::uint64_t pixmap_vorrat_bytes() {
    const std::lock_guard<std::mutex> sperre(vorrat().sperre);
    return vorrat().bytes;
}

void pixmap_vorrat_freigeben() {
    std::size_t gross = 0;
    std::free(aus_vorrat(std::numeric_limits<std::size_t>::max(), gross));
}

int rechenkerne() {
    cpu_set_t menge;
    CPU_ZERO(&menge);
    if (sched_getaffinity(0, sizeof menge, &menge) != 0) return 1;
    const int n = CPU_COUNT(&menge);
    return n > 0 ? n : 1;
}

Vorbelegung::Vorbelegung(const Pixmap& bild) : Vorbelegung(bild.speicher.get(), vorab_bytes(bild)) {}

Vorbelegung::Vorbelegung(std::uint8_t* anfang, std::size_t bytes) {
    if (!anfang || bytes == 0 || rechenkerne() < 2) return;
    try {
        helfer_ = std::thread(vorbelegen, anfang, bytes, &halt_);
    } catch (const std::system_error&) {
        // no thread: the writer maps the pages as it goes
    }
}

Vorbelegung::~Vorbelegung() {
    halt_ = true;
    if (helfer_.joinable()) helfer_.join();
}
