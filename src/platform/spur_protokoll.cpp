/*
 * Keeps at most one open trace in a function-local static; while none is set, marking and ending
 * do nothing, so callers needn't ask whether the category is on.
 */
#include "platform/spur_protokoll.h"

#include <QString>

Q_LOGGING_CATEGORY(einlese_protokoll, "kadrino.einlesen", QtWarningMsg)

namespace {

std::unique_ptr<Spur>& offene() {
    static std::unique_ptr<Spur> spur;
    return spur;
}

} // namespace

std::unique_ptr<Spur> spur_beginnen(const char* schritt) {
    if (!einlese_protokoll().isDebugEnabled()) return nullptr;
    auto spur = std::make_unique<Spur>();
    spur->markieren(schritt);
    return spur;
}

void offene_spur_setzen(std::unique_ptr<Spur> spur) {
    // A null from spur_beginnen also drops the older trace.
    offene() = std::move(spur);
}

void offene_spur_markieren(const char* schritt) {
    if (offene()) offene()->markieren(schritt);
}

void offene_spur_beenden(const char* schritt) {
    if (!offene()) return;
    offene()->markieren(schritt);
    for (const std::string& z : offene()->zeilen())
        qCDebug(einlese_protokoll).noquote() << QString::fromStdString(z);
    // Later calls then log nothing until a new trace is set.
    offene().reset();
}
