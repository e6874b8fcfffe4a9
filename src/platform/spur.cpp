/*
 * Samples the process's clocks and fault counters at each mark and turns neighbouring samples into
 * text lines, so the first mark only sets the start and its name is never printed.
 */
#include "platform/spur.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

std::int64_t ns(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double ms(std::int64_t n) {
    return static_cast<double>(n) / 1e6;
}

std::string zeile(const char* schritt, const Messpunkt& von, const Messpunkt& bis) {
    // snprintf cuts the line at 159 characters, so an overlong step name costs the figures at the
    // end.
    char text[160];
    std::snprintf(text, sizeof text, "%-24s %7.1f ms  cpu %7.1f ms  fehler %lld", schritt,
                  ms(bis.wand_ns - von.wand_ns), ms(bis.cpu_ns - von.cpu_ns),
                  static_cast<long long>(bis.seitenfehler - von.seitenfehler));
    return text;
}

} // namespace

Messpunkt Messpunkt::jetzt() {
    // The steady clock doesn't jump when the system time is set; a failed query below leaves its
    // field at 0.
    Messpunkt m;
    m.wand_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) == 0) m.cpu_ns = ns(t);
    rusage r{};
    if (getrusage(RUSAGE_SELF, &r) == 0) m.seitenfehler = r.ru_minflt + r.ru_majflt;
    return m;
}

void Spur::markieren(const char* schritt) {
    punkte_.push_back(Punkt{schritt, Messpunkt::jetzt()});
}

std::vector<std::string> Spur::zeilen() const {
    std::vector<std::string> z;
    // Three marks give two step lines and the total; a single mark gives none.
    for (std::size_t i = 1; i < punkte_.size(); ++i)
        z.push_back(zeile(punkte_[i].schritt, punkte_[i - 1].zeit, punkte_[i].zeit));
    if (punkte_.size() > 1) z.push_back(zeile("zusammen", punkte_.front().zeit, punkte_.back().zeit));
    return z;
}
