#include "platform/speichergrenze.h"

#include "platform/pixmap.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>

namespace {

// The whole text of a small file (the /proc and /sys files have no size to ask for); none when it can't
// be read.
std::optional<std::string> text_lesen(const std::string& pfad) {
    std::ifstream datei(pfad);
    if (!datei) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>()};
    if (datei.bad()) return std::nullopt;
    return text;
}

// The smaller of two bounds where either may be unknown.
std::optional<std::uint64_t> kleiner(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

std::uint64_t rest(std::uint64_t grenze, std::uint64_t belegt) {
    return grenze > belegt ? grenze - belegt : 0;
}

// What a resource limit leaves beside the part already in use (a status field such as VmSize).
std::optional<std::uint64_t>
rest_unter_rlimit(decltype(RLIMIT_AS) art, const std::optional<std::string>& status, std::string_view feld) {
    rlimit grenze{};
    if (getrlimit(art, &grenze) != 0 || grenze.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const std::uint64_t weich = grenze.rlim_cur;
    const std::optional<std::uint64_t> belegt = status ? kb_feld(*status, feld) : std::nullopt;
    // unknown use: the limit itself is still an upper bound
    return belegt ? rest(weich, *belegt) : weich;
}

// The directory one level up; empty at "/".
std::string eltern(const std::string& verzeichnis) {
    const auto schnitt = verzeichnis.find_last_of('/');
    return schnitt == std::string::npos || schnitt == 0 ? std::string() : verzeichnis.substr(0, schnitt);
}

} // namespace

std::optional<std::uint64_t> gruppe_frei(const Speichergruppe& gruppe) {
    const char* datei_grenze = gruppe.v2 ? "/memory.max" : "/memory.limit_in_bytes";
    const char* datei_belegt = gruppe.v2 ? "/memory.current" : "/memory.usage_in_bytes";
    std::optional<std::uint64_t> frei;
    // a parent's limit binds every group below it, and each level counts the use of all below it
    for (std::string stufe = gruppe.verzeichnis; !stufe.empty(); stufe = eltern(stufe)) {
        const std::optional<std::string> grenze_text = text_lesen(stufe + datei_grenze);
        const std::optional<std::uint64_t> grenze = grenze_text ? gruppen_grenze(*grenze_text) : std::nullopt;
        if (grenze) {
            const std::optional<std::string> belegt_text = text_lesen(stufe + datei_belegt);
            const std::optional<std::uint64_t> belegt =
                belegt_text ? gruppen_belegung(*belegt_text) : std::nullopt;
            frei = kleiner(frei, belegt ? rest(*grenze, *belegt) : *grenze);
        }
        if (stufe == gruppe.wurzel || stufe.size() <= gruppe.wurzel.size()) break;
    }
    return frei;
}

std::uint64_t nutzbarer_speicher() {
    std::optional<std::uint64_t> frei;
    if (const auto meminfo = text_lesen("/proc/meminfo")) frei = kb_feld(*meminfo, "MemAvailable");

    const auto cgroup = text_lesen("/proc/self/cgroup");
    const auto mountinfo = text_lesen("/proc/self/mountinfo");
    if (cgroup && mountinfo)
        for (const Speichergruppe& gruppe : speichergruppen(*cgroup, *mountinfo))
            frei = kleiner(frei, gruppe_frei(gruppe));

    // RLIMIT_DATA counts the private writable mappings, which the status file shows as VmData
    const auto status = text_lesen("/proc/self/status");
    frei = kleiner(frei, rest_unter_rlimit(RLIMIT_AS, status, "VmSize"));
    frei = kleiner(frei, rest_unter_rlimit(RLIMIT_DATA, status, "VmData"));
    return frei ? *frei : arbeitsspeicher_bytes();
}
