#include "platform/pixmap.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// One transparent huge page on x86-64 and most arm64 kernels.
constexpr std::size_t huge_page = std::size_t{2} << 20;

// Below this, huge pages would waste more than they save.
constexpr std::size_t huge_page_ab = 2 * huge_page;

// Memory from malloc or aligned_alloc, both freed by free.
void speicher_freigeben(std::uint8_t* p) {
    std::free(p);
}

std::uint8_t* speicher_holen(std::size_t bytes) {
    if (bytes < huge_page_ab) return static_cast<std::uint8_t*>(std::malloc(bytes));
    const std::size_t aufgerundet = (bytes + huge_page - 1) / huge_page * huge_page;
    void* p = std::aligned_alloc(huge_page, aufgerundet);
    if (!p) return static_cast<std::uint8_t*>(std::malloc(bytes));
    // EINVAL where the kernel has no huge pages: the memory works as it is.
    (void)madvise(p, aufgerundet, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(p);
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

std::optional<Pixmap> pixmap_anlegen(int breite, int hoehe, int kanaele) {
    if (!pixmap_passt(breite, hoehe, kanaele)) return std::nullopt;
    const std::ptrdiff_t abstand = static_cast<std::ptrdiff_t>(breite) * kanaele;
    const std::size_t bytes = static_cast<std::size_t>(abstand) * static_cast<std::size_t>(hoehe);
    std::uint8_t* p = speicher_holen(bytes);
    if (!p) return std::nullopt;
    Pixmap bild;
    try {
        // frees p itself when its control block cannot be allocated
        bild.speicher = std::shared_ptr<std::uint8_t>(p, speicher_freigeben);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    bild.breite = breite;
    bild.hoehe = hoehe;
    bild.kanaele = kanaele;
    bild.zeilenabstand = abstand;
    return bild;
}
