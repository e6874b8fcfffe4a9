#include "platform/spur.h"

#include <chrono>
#include <ctime>
#include <sys/resource.h>

Q_LOGGING_CATEGORY(einlese_protokoll, "kadrino.einlesen", QtWarningMsg)

namespace {

std::int64_t ns(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double ms(std::int64_t n) {
    return static_cast<double>(n) / 1e6;
}

QString zeile(const char* schritt, const Messpunkt& von, const Messpunkt& bis) {
    return QStringLiteral("%1 %2 ms  cpu %3 ms  fehler %4")
        .arg(QString::fromUtf8(schritt), -24)
        .arg(ms(bis.wand_ns - von.wand_ns), 7, 'f', 1)
        .arg(ms(bis.cpu_ns - von.cpu_ns), 7, 'f', 1)
        .arg(bis.seitenfehler - von.seitenfehler);
}

std::unique_ptr<Spur>& offene() {
    static std::unique_ptr<Spur> spur;
    return spur;
}

} // namespace

Messpunkt Messpunkt::jetzt() {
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

QStringList Spur::zeilen() const {
    QStringList z;
    for (std::size_t i = 1; i < punkte_.size(); ++i)
        z << zeile(punkte_[i].schritt, punkte_[i - 1].zeit, punkte_[i].zeit);
    if (punkte_.size() > 1) z << zeile("zusammen", punkte_.front().zeit, punkte_.back().zeit);
    return z;
}

std::unique_ptr<Spur> spur_beginnen(const char* schritt) {
    if (!einlese_protokoll().isDebugEnabled()) return nullptr;
    auto spur = std::make_unique<Spur>();
    spur->markieren(schritt);
    return spur;
}

void offene_spur_setzen(std::unique_ptr<Spur> spur) {
    offene() = std::move(spur);
}

void offene_spur_markieren(const char* schritt) {
    if (offene()) offene()->markieren(schritt);
}

void offene_spur_beenden(const char* schritt) {
    if (!offene()) return;
    offene()->markieren(schritt);
    for (const QString& z : offene()->zeilen())
        qCDebug(einlese_protokoll).noquote() << z;
    offene().reset();
}
