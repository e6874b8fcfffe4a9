// Pixmap sizes: what is plausible to hold, how rows lie in memory, and views into them.

#include "platform/pixmap.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace {

TEST(Pixmap, PasstPrueftUeberlaufUndGrenze) {
    constexpr std::uint64_t gib = std::uint64_t{1} << 30;
    const struct {
        int b, h, k;
        std::uint64_t grenze;
        bool erwartet;
    } faelle[] = {
        {1, 1, 1, 1, true},
        {100, 10, 3, 3000, true},
        {100, 10, 3, 2999, false},
        {0, 10, 3, gib, false},
        {10, -1, 3, gib, false},
        {10, 10, 2, gib, false},
        {10, 10, 0, gib, false},
        {65500, 65500, 3, 16 * gib, true},
        {65500, 65500, 3, gib, false},
        // 2^31 x 2^31 x 3 is beyond any address space
        {INT_MAX, INT_MAX, 3, UINT64_MAX, false},
        {INT_MAX, 3, 3, UINT64_MAX, true},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(pixmap_passt(f.b, f.h, f.k, f.grenze), f.erwartet) << f.b << "x" << f.h << "x" << f.k;
}

TEST(Pixmap, PasstNichtUeberDenArbeitsspeicher) {
    const std::uint64_t speicher = arbeitsspeicher_bytes();
    ASSERT_GT(speicher, 0u);
    EXPECT_TRUE(pixmap_passt(6000, 4000, 3));
    EXPECT_FALSE(pixmap_passt(INT_MAX, INT_MAX, 3));
    // one row more than the whole memory holds
    const int breite = 1 << 20;
    const std::uint64_t zeilen = speicher / breite + 1;
    if (zeilen <= INT_MAX) {
        EXPECT_FALSE(pixmap_passt(breite, static_cast<int>(zeilen), 1));
    }
    EXPECT_FALSE(pixmap_anlegen(INT_MAX, INT_MAX, 3));
}

TEST(Pixmap, AnlegenPacktZeilenUndTeiltDenSpeicher) {
    for (const auto& [b, h, k] : {std::tuple{1, 1, 1}, std::tuple{37, 11, 3}, std::tuple{3000, 1000, 3}}) {
        std::optional<Pixmap> bild = pixmap_anlegen(b, h, k);
        ASSERT_TRUE(bild);
        EXPECT_EQ(bild->zeilenabstand, b * k);
        // every byte writable (the sanitizer build checks the bounds)
        std::memset(bild->zeile(0), 0x5A, static_cast<std::size_t>(b * h * k));
        EXPECT_EQ(bild->zeile(h - 1)[b * k - 1], 0x5A);
        const Pixmap kopie = *bild;
        EXPECT_EQ(kopie.speicher, bild->speicher);
    }
    // large pixmaps start on a huge page boundary, and so do blocks from 512 KiB on (a small camera file's
    // bytes), which cost many times more in small pages on a virtual machine
    const std::optional<Pixmap> gross = pixmap_anlegen(3000, 1000, 3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(gross->speicher.get()) % (2u << 20), 0u);
    for (const std::size_t bytes : {std::size_t{512} << 10, std::size_t{3} << 20}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(speicher_anlegen(bytes).get()) % (2u << 20), 0u) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(seiten_anlegen(bytes).get()) % (2u << 20), 0u) << bytes;
    }
}

TEST(Pixmap, SichtZeigtAufDenAusschnitt) {
    Pixmap bild = *pixmap_anlegen(10, 6, 3);
    for (int y = 0; y < 6; ++y)
        for (int i = 0; i < 30; ++i)
            bild.zeile(y)[i] = static_cast<std::uint8_t>(y * 30 + i);
    const PixmapSicht s = bild.sicht(2, 3, 5, 2);
    EXPECT_EQ(s.breite, 5);
    EXPECT_EQ(s.hoehe, 2);
    EXPECT_EQ(s.kanaele, 3);
    EXPECT_EQ(s.zeilenabstand, 30);
    EXPECT_EQ(s.zeile(0)[0], 3 * 30 + 2 * 3);
    EXPECT_EQ(s.zeile(1)[14], 4 * 30 + 2 * 3 + 14);
    const PixmapSicht ganz = bild.sicht();
    EXPECT_EQ(ganz.daten, bild.zeile(0));
    EXPECT_EQ(ganz.breite, 10);
    EXPECT_EQ(ganz.hoehe, 6);

    // the same rectangle as a pixmap keeps the memory alive after the whole one is gone
    const Pixmap teil = bild.ausschnitt(2, 3, 5, 2);
    bild = Pixmap{};
    const PixmapSicht t = teil.sicht();
    EXPECT_EQ(t.breite, 5);
    EXPECT_EQ(t.zeilenabstand, 30);
    EXPECT_EQ(t.zeile(0)[0], 3 * 30 + 2 * 3);
    EXPECT_EQ(t.zeile(1)[14], 4 * 30 + 2 * 3 + 14);
}

TEST(Pixmap, GrosserSpeicherWirdWiederverwendetWoErPasst) {
    pixmap_vorrat_freigeben();
    const std::uint8_t* adresse = nullptr;
    {
        const std::optional<Pixmap> alt = pixmap_anlegen(3000, 1000, 3);
        ASSERT_TRUE(alt);
        adresse = alt->speicher.get();
        EXPECT_EQ(pixmap_vorrat_bytes(), 0u);
    }
    EXPECT_GE(pixmap_vorrat_bytes(), 3000u * 1000u * 3u);
    // a little smaller fits the kept memory
    std::optional<Pixmap> neu = pixmap_anlegen(2900, 1000, 3);
    ASSERT_TRUE(neu);
    EXPECT_EQ(neu->speicher.get(), adresse);
    EXPECT_EQ(pixmap_vorrat_bytes(), 0u);
    neu.reset();
    // less than half of it would waste too much; more does not fit: both give the kept memory back
    for (const int zeilen : {500, 2000}) {
        EXPECT_GT(pixmap_vorrat_bytes(), 0u);
        const std::optional<Pixmap> anders = pixmap_anlegen(3000, zeilen, 3);
        ASSERT_TRUE(anders);
        EXPECT_EQ(pixmap_vorrat_bytes(), 0u);
    }
    // the last one released is kept again; small pixmaps never are
    EXPECT_GT(pixmap_vorrat_bytes(), 0u);
    pixmap_vorrat_freigeben();
    // a smaller block released after a larger one does not push it out
    {
        std::optional<Pixmap> gross = pixmap_anlegen(3000, 2000, 3);
        std::shared_ptr<std::uint8_t> kleiner = speicher_anlegen(std::size_t{5} << 20);
        ASSERT_TRUE(gross);
        ASSERT_TRUE(kleiner);
        const std::uint8_t* gross_adresse = gross->speicher.get();
        gross.reset();
        kleiner.reset();
        EXPECT_GE(pixmap_vorrat_bytes(), 3000u * 2000u * 3u);
        const std::optional<Pixmap> wieder = pixmap_anlegen(3000, 1800, 3);
        ASSERT_TRUE(wieder);
        EXPECT_EQ(wieder->speicher.get(), gross_adresse);
    }
    pixmap_vorrat_freigeben();
    // a block outside the store (a display copy's) neither takes nor frees the kept memory, nor enters it
    {
        {
            const std::optional<Pixmap> alt = pixmap_anlegen(3000, 1000, 3);
            ASSERT_TRUE(alt);
        }
        const std::uint64_t gehalten = pixmap_vorrat_bytes();
        EXPECT_GT(gehalten, 0u);
        for (const std::size_t bytes : {std::size_t{1} << 10, std::size_t{7} << 20, std::size_t{40} << 20}) {
            std::shared_ptr<std::uint8_t> daneben = seiten_anlegen(bytes);
            ASSERT_TRUE(daneben);
            std::memset(daneben.get(), 1, bytes);
            daneben.reset();
            EXPECT_EQ(pixmap_vorrat_bytes(), gehalten) << bytes;
        }
    }
    pixmap_vorrat_freigeben();
    {
        const std::optional<Pixmap> klein = pixmap_anlegen(100, 100, 3);
        ASSERT_TRUE(klein);
    }
    EXPECT_EQ(pixmap_vorrat_bytes(), 0u);
}

// Fresh memory mapped on another core while this thread writes into it, the range not on page boundaries:
// every byte written stays, and every other byte, inside the range or around it, keeps its zero.
TEST(Pixmap, VorbelegungAendertKeinByte) {
    constexpr std::size_t bytes = std::size_t{8} << 20;
    void* speicher = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(speicher, MAP_FAILED);
    auto* p = static_cast<std::uint8_t*>(speicher);
    const auto wert = [](std::size_t i) { return static_cast<std::uint8_t>(i / 1000 % 255 + 1); };
    {
        const Vorbelegung vorab(p + 100, bytes - 5000);
        for (std::size_t i = 0; i < bytes; i += 1000)
            p[i] = wert(i);
    }
    std::size_t falsch = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        falsch += p[i] != (i % 1000 == 0 ? wert(i) : 0) ? 1 : 0;
    EXPECT_EQ(falsch, 0u);
    munmap(speicher, bytes);
}

} // namespace
