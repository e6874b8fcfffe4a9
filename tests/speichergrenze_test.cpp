// The memory the program may use: the kernel's figures read from fixture texts, cgroups found and walked,
// and the resource limits in a process of their own.

#include "grenzprobe.h"
#include "platform/speichergrenze.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// These tests feed texts laid out like the kernel's files to the parsers and compare the results
// with tables, so no real cgroup or memory figure decides the outcome. Values parsed from single
// texts come first, then the mapping of a process's groups to directories. After that a small
// directory tree on disk is walked from the group up to its mount point. The last test starts a
// helper process for the resource limits, because a limit set in the test process would also bind
// the tests after it.
constexpr std::uint64_t MB = 1024 * 1024;

const char* const meminfo = "MemTotal:       32768000 kB\n"
                            "MemFree:          1000000 kB\n"
                            "MemAvailable:    24082516 kB\n"
                            "Buffers:           123456 kB\n";
// The tab and the run of blanks after each colon belong to the fixture: a parser that takes a
// single separator would miss VmSize and VmData.
const char* const status = "Name:\tkadrino\n"
                           "VmPeak:\t  300000 kB\n"
                           "VmSize:\t  250000 kB\n"
                           "VmData:\t   80000 kB\n";

// Every line that is not exactly name, number and unit has to give nullopt. A wrong or missing
// figure must stay distinguishable from a real zero.
TEST(SpeicherAngaben, KbFelder) {
    struct Fall {
        const char* text;
        const char* name;
        std::optional<std::uint64_t> bytes;
    };
    // The overflow case sits exactly on the edge: 18014398509481984 is 2^54, and times 1024 that
    // is 2^64, one more than 64 bits can hold. Without a check the product would wrap to 0.
    const Fall faelle[] = {
        {meminfo, "MemAvailable", 24082516ull * 1024},
        {meminfo, "MemFree", 1000000ull * 1024},
        {status, "VmSize", 250000ull * 1024},
        {status, "VmData", 80000ull * 1024},
        {meminfo, "Mem", std::nullopt},  // a name is matched whole
        {status, "VmStk", std::nullopt}, // missing
        {"", "MemAvailable", std::nullopt},
        {"MemAvailable: viel kB\n", "MemAvailable", std::nullopt},
        {"MemAvailable: 1234\n", "MemAvailable", std::nullopt}, // no unit
        {"MemAvailable: -5 kB\n", "MemAvailable", std::nullopt},
        {"MemAvailable: 18014398509481984 kB\n", "MemAvailable", std::nullopt}, // bytes overflow 64 bits
        {"MemAvailable: 7 kB", "MemAvailable", 7 * 1024},                       // no final line end
    };
    for (const auto& f : faelle)
        EXPECT_EQ(kb_feld(f.text, f.name), f.bytes) << f.name << " in " << f.text;
}

// The same text goes through both functions, since limit and usage files share one format. They
// part only at huge numbers: as a limit these mean "none", as a usage they are ordinary figures.
TEST(SpeicherAngaben, GrenzeUndBelegungEinerGruppe) {
    struct Fall {
        const char* text;
        std::optional<std::uint64_t> grenze;
        std::optional<std::uint64_t> belegung;
    };
    // The v1 figures are 2^63 rounded down to a whole page: less 4096 gives 9223372036854771712,
    // less 65536 gives 9223372036854710272. Comparing with one fixed constant would miss one of
    // them. The text "0" is a real limit of 0, not an absent one.
    const Fall faelle[] = {
        {"314572800\n", 314572800, 314572800},
        {"max\n", std::nullopt, std::nullopt},                           // v2: no limit
        {"9223372036854771712\n", std::nullopt, 9223372036854771712ull}, // v1: no limit
        {"9223372036854710272\n", std::nullopt, 9223372036854710272ull}, // v1 with 64 KiB pages
        {"0\n", 0, 0},
        {"", std::nullopt, std::nullopt},
        {"300M\n", std::nullopt, std::nullopt},
        {"-1\n", std::nullopt, std::nullopt},
        {"12 34\n", std::nullopt, std::nullopt},
        {"99999999999999999999999\n", std::nullopt, std::nullopt},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(gruppen_grenze(f.text), f.grenze) << f.text;
        EXPECT_EQ(gruppen_belegung(f.text), f.belegung) << f.text;
    }
}

// The directory is the mount point plus whatever remains of the group's path after the mounted
// root is taken off. With root /docker/abc, the group /docker/abc/innen becomes
// /sys/fs/cgroup/memory/innen.
TEST(SpeicherAngaben, GruppenAusCgroupUndMountinfo) {
    // The tmpfs and cpu lines must be passed over. The last line carries the optional field
    // shared:9 before the lone dash, so the file system type has to be found from the dash and not
    // by counting columns.
    const char* const v1_und_v2 =
        "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
        "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
        "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
        "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime shared:9 - cgroup2 cgroup2 rw\n";
    const char* const nur_v2 = "24 30 0:22 / /proc rw - proc proc rw\n"
                               "28 23 0:25 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 "
                               "rw,nsdelegate,memory_recursiveprot\n";
    struct Fall {
        const char* was;
        const char* cgroup;
        const char* mountinfo;
        // Directory of the group, mount point where the walk ends, and whether the tree is v2.
        std::vector<std::tuple<std::string, std::string, bool>> gruppen;
    };
    // The group /docker/abcd starts with the letters of the root /docker/abc but does not lie
    // below it, so the comparison has to end at a slash. In the mount point with a blank,
    // mountinfo writes the blank as the octal escape \040, which must be decoded before the path
    // is used.
    const Fall faelle[] = {
        {"v1 memory with an empty v2 tree beside it",
         "5:memory:/process_api/fb7f\n1:cpu:/\n0::/\n",
         v1_und_v2,
         {{"/sys/fs/cgroup/memory/process_api/fb7f", "/sys/fs/cgroup/memory", false},
          {"/sys/fs/cgroup/unified", "/sys/fs/cgroup/unified", true}}},
        {"v2 only",
         "0::/user.slice/user-1000.slice/session-2.scope\n",
         nur_v2,
         {{"/sys/fs/cgroup/user.slice/user-1000.slice/session-2.scope", "/sys/fs/cgroup", true}}},
        {"v1 with controllers sharing a hierarchy",
         "4:cpu,memory:/a\n",
         "35 31 0:32 / /cg rw - cgroup cgroup rw,cpu,memory\n",
         {{"/cg/a", "/cg", false}}},
        {"a container's own group mounted as the root of its tree",
         "5:memory:/docker/abc\n",
         "35 31 0:32 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n",
         {{"/sys/fs/cgroup/memory", "/sys/fs/cgroup/memory", false}}},
        {"a group below the mounted part",
         "5:memory:/docker/abc/innen\n",
         "35 31 0:32 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n",
         {{"/sys/fs/cgroup/memory/innen", "/sys/fs/cgroup/memory", false}}},
        {"a group outside the mounted part",
         "5:memory:/docker/abcd\n",
         "35 31 0:32 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n",
         {}},
        {"a blank in the mount point",
         "0::/g\n",
         "28 23 0:25 / /mnt/mein\\040cg rw - cgroup2 none rw\n",
         {{"/mnt/mein cg/g", "/mnt/mein cg", true}}},
        {"memory not mounted",
         "5:memory:/a\n",
         "32 31 0:29 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n",
         {}},
        {"the memory hierarchy mounted, the process in none", "1:cpu:/\n", v1_und_v2, {}},
        {"garbage", "memory\n::\n5:memory:kein/pfad\n", "35 31\n- cgroup\n\n", {}},
        {"empty", "", "", {}},
    };
    // The groups are flattened into tuples, which compare and print without any operators on
    // Speichergruppe. Comparing vectors also fixes the order: in the first case the v1 group comes
    // before the v2 one.
    for (const auto& f : faelle) {
        std::vector<std::tuple<std::string, std::string, bool>> gefunden;
        for (const Speichergruppe& g : speichergruppen(f.cgroup, f.mountinfo))
            gefunden.emplace_back(g.verzeichnis, g.wurzel, g.v2);
        EXPECT_EQ(gefunden, f.gruppen) << f.was;
    }
}

// Writes the files of one level of a fake cgroup tree; nullptr leaves a file out.
void stufe(const QString& verzeichnis, const char* grenze_datei, const char* grenze, const char* belegt_datei,
           const char* belegt) {
    // A failed ASSERT leaves only this function, not the test that called it, and it needs the
    // return type void.
    ASSERT_TRUE(QDir().mkpath(verzeichnis));
    for (const auto& [name, inhalt] : {std::pair{grenze_datei, grenze}, std::pair{belegt_datei, belegt}}) {
        if (!inhalt) continue;
        QFile f(verzeichnis + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
}

// At each level the free room is limit minus usage, and the smallest one counts. Levels without a
// readable limit add no bound, and if none has one the result is nullopt.
TEST(SpeicherGruppe, DieEngsteStufeBisZurWurzelZaehlt) {
    struct Ebene {
        const char* grenze;
        const char* belegt;
    };
    struct Fall {
        const char* was;
        bool v2;
        // The first entry is the mount point itself; each further one lies a directory deeper.
        std::vector<Ebene> ebenen; // from the mount point down to the process's group
        std::optional<std::uint64_t> frei;
    };
    const char* const v1_frei = "9223372036854771712\n";
    // First case: 325058560 - 10485760 = 314572800, which is 300 MB. Second: the group itself says
    // max, but its parent leaves 1000000000 - 900000000 = 100000000. With 4096 used of 1000 the
    // result is 0, because an unsigned subtraction would wrap to a huge number.
    const Fall faelle[] = {
        {"v1: the group's own limit",
         false,
         {{v1_frei, "900000000\n"}, {"325058560\n", "10485760\n"}},
         300 * MB},
        {"v2: the parent's limit is tighter",
         true,
         {{nullptr, "5000000000\n"}, {"1000000000\n", "900000000\n"}, {"max\n", "100\n"}},
         100000000},
        {"v2: no level has a limit",
         true,
         {{nullptr, "1\n"}, {"max\n", "1\n"}, {"max\n", "1\n"}},
         std::nullopt},
        {"v1: use above the limit leaves nothing", false, {{v1_frei, "1\n"}, {"1000\n", "4096\n"}}, 0},
        {"v1: unknown use, the limit itself bounds", false, {{v1_frei, "1\n"}, {"5000\n", nullptr}}, 5000},
        {"v1: garbage is no limit", false, {{v1_frei, "1\n"}, {"viel\n", "1\n"}}, std::nullopt},
        {"files missing", false, {{nullptr, nullptr}, {nullptr, nullptr}}, std::nullopt},
    };
    for (const auto& f : faelle) {
        QTemporaryDir baum;
        // The mount point lies one level below the temporary directory, so that there is a place
        // above it for a limit that must not count.
        const QString wurzel = baum.filePath(QStringLiteral("memory"));
        QString verzeichnis = wurzel;
        for (std::size_t i = 0; i < f.ebenen.size(); ++i) {
            const Ebene& e = f.ebenen[i];
            if (i > 0) verzeichnis += QStringLiteral("/g");
            if (f.v2)
                stufe(verzeichnis, "memory.max", e.grenze, "memory.current", e.belegt);
            else
                stufe(verzeichnis, "memory.limit_in_bytes", e.grenze, "memory.usage_in_bytes", e.belegt);
        }
        // a limit above the mount point is not the process's own business: it is outside what it sees
        stufe(baum.path(), f.v2 ? "memory.max" : "memory.limit_in_bytes", "1\n", nullptr, nullptr);
        // Had the walk gone past wurzel, the limit of 1 byte above it would have shown up in the
        // result of nearly every case.
        EXPECT_EQ(gruppe_frei({verzeichnis.toStdString(), wurzel.toStdString(), f.v2}), f.frei) << f.was;
    }
}

// Each kind of limit gets a helper process of its own, with 200 MB of room as its argument. The
// figure comes back through the file named in the last argument.
TEST(NutzbarerSpeicher, AdressraumUndDatengrenzeBindenImEigenenProzess) {
    for (const char* art : {"as", "data"}) {
        const std::uint64_t spielraum = 200 * MB;
        const auto ende = grenzprobe::starten({QStringLiteral("speicher"), QLatin1String(art),
                                               QString::number(spielraum), QStringLiteral("frei")});
        // Exit code and signal are checked before the file is read, so a crashed helper shows up
        // as such and not as an odd number.
        ASSERT_EQ(ende.code, 0) << art << ", Signal " << ende.signal;
        QFile f(QStringLiteral("frei"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Text that is not a number, or an empty file, turns into 0 here and then fails the lower
        // bound below.
        const std::uint64_t frei = f.readAll().toULongLong();
        // the helper's own allocations while it measures take a little of the room
        EXPECT_LE(frei, spielraum) << art;
        // The lower bound is 200 - 32 = 168 MB. It catches a figure that ignores the room given,
        // while the upper bound catches one that ignores the limit.
        EXPECT_GT(frei, spielraum - 32 * MB) << art;
    }
}

} // namespace
