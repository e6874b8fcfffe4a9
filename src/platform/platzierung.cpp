#include "platform/platzierung.h"

#include "platform/rahmen.h"

#include <QStringList>
#include <array>

namespace {

QRect klient_fuer(const Platzierung& z) {
    return z.aussen.marginsRemoved(z.rahmen);
}

Handlung setzen(Platzierung& z, bool zeigen = false) {
    z.angefordert = klient_fuer(z);
    z.rahmen_der_anforderung = z.rahmen;
    return {HandlungArt::KlientSetzen, z.angefordert, zeigen};
}

// The show that waited for the frame's answer goes now.
bool wartendes_zeigen(Platzierung& z) {
    z.erfragt = false;
    if (!z.zeigen_wartet) return false;
    z.zeigen_wartet = false;
    z.phase = Phase::Gezeigt;
    return true;
}

Handlung rahmen_nehmen(Platzierung& z, const QMargins& rand) {
    // margins of zero are an answer to the question, or from a mapped window; before, they mean nothing
    const bool antwort = z.erfragt || z.phase == Phase::Abgebildet;
    const std::optional<QMargins> glaubhaft = rahmen_glaubhaft(rand, antwort, z.bereich.size());
    if (!glaubhaft) return {};
    const bool vor_dem_zeigen = z.phase == Phase::Entwurf;
    const bool neu = *glaubhaft != z.rahmen;
    z.rahmen = *glaubhaft;
    z.rahmen_bekannt = true;
    const bool zeigen = z.erfragt && wartendes_zeigen(z);
    // a window already shown is not moved for another frame: what a window manager reports during its map
    // sequence may be a passing frame, and the window would jump
    if (vor_dem_zeigen && neu) return setzen(z, zeigen);
    return {HandlungArt::Nichts, {}, zeigen};
}

// The window manager's first answer to the program's request (the map) is the one report the program may
// correct, once: when it put the title bar above or left of the work area, the window is asked for again
// where it was wanted, with the frame now known. Nothing is learned from where the window manager put it:
// KDE's first report after the map has the client at (0, 0) on its way to the place asked for. Every later
// configure is the user's (a move off an edge or onto another monitor): never undone. A window manager that
// gave another size than the one asked for (a tiling layout) decides itself.
Handlung erste_antwort_pruefen(Platzierung& z, const Meldung& m) {
    if (z.beantwortet) return {};
    z.beantwortet = true;
    if (z.wayland || z.fremd || m.klient.size() != z.angefordert.size()) return {};
    if (m.aussen.top() >= z.bereich.top() && m.aussen.left() >= z.bereich.left()) return {};
    z.angefordert = klient_fuer(z);
    z.rahmen_der_anforderung = z.rahmen;
    return {HandlungArt::LageKorrigieren, z.angefordert};
}

} // namespace

Handlung platzieren(Platzierung& z, const Meldung& m) {
    switch (m.art) {
    case MeldungArt::Wunsch:
        if (m.bereich.isValid()) z.bereich = m.bereich;
        z.aussen = in_arbeitsbereich(m.aussen, z.bereich);
        if (!z.rahmen_bekannt) z.rahmen = m.rahmen;
        return setzen(z);
    case MeldungArt::Erfragt:
        if (z.phase == Phase::Entwurf) z.erfragt = true;
        return {};
    case MeldungArt::Zeigen:
        if (z.phase != Phase::Entwurf) return {};
        if (z.erfragt) {
            z.zeigen_wartet = true;
            return {};
        }
        z.phase = Phase::Gezeigt;
        return {HandlungArt::Nichts, {}, true};
    case MeldungArt::Frist:
        return {HandlungArt::Nichts, {}, z.erfragt && wartendes_zeigen(z)};
    case MeldungArt::Rahmen:
        return rahmen_nehmen(z, m.rahmen);
    case MeldungArt::Abgebildet:
        z.phase = Phase::Abgebildet;
        return erste_antwort_pruefen(z, m);
    case MeldungArt::Konfiguriert:
        // before the map: not yet where the window manager puts it; after it: the user's
        return {};
    case MeldungArt::Arbeitsbereich:
        z.bereich = m.bereich;
        if (z.phase != Phase::Entwurf) return {};
        z.aussen = in_arbeitsbereich(z.aussen, z.bereich);
        return setzen(z);
    case MeldungArt::Zustand:
        z.fremd = !m.frei;
        return {};
    }
    return {};
}

namespace {

struct Name {
    MeldungArt art;
    const char* text;
};

constexpr std::array<Name, 9> meldungsnamen{{
    {MeldungArt::Wunsch, "wunsch"},
    {MeldungArt::Erfragt, "erfragt"},
    {MeldungArt::Zeigen, "zeigen"},
    {MeldungArt::Frist, "frist"},
    {MeldungArt::Rahmen, "rahmen"},
    {MeldungArt::Abgebildet, "abgebildet"},
    {MeldungArt::Konfiguriert, "konfiguriert"},
    {MeldungArt::Arbeitsbereich, "arbeitsbereich"},
    {MeldungArt::Zustand, "zustand"},
}};

QString zahlen(std::initializer_list<int> werte) {
    QStringList teile;
    for (int w : werte)
        teile << QString::number(w);
    return teile.join(u' ');
}

QString rechteck(const QRect& r) {
    return zahlen({r.x(), r.y(), r.width(), r.height()});
}

QString raender(const QMargins& m) {
    return zahlen({m.left(), m.top(), m.right(), m.bottom()});
}

// Reads the four numbers after position i of teile.
std::optional<std::array<int, 4>> vier(const QStringList& teile, qsizetype i) {
    if (i + 4 > teile.size()) return std::nullopt;
    std::array<int, 4> werte{};
    for (qsizetype k = 0; k < 4; ++k) {
        bool ok = false;
        werte[static_cast<std::size_t>(k)] = teile[i + k].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    return werte;
}

// The four numbers after position i of teile as a QRect (x y w h) or QMargins (left top right bottom).
template <class T> std::optional<T> vier_als(const QStringList& teile, qsizetype i) {
    const auto w = vier(teile, i);
    if (!w) return std::nullopt;
    return T((*w)[0], (*w)[1], (*w)[2], (*w)[3]);
}

// The four numbers after the word schluessel.
template <class T> std::optional<T> nach(const QStringList& teile, const char* schluessel) {
    const qsizetype i = teile.indexOf(QLatin1String(schluessel));
    if (i < 0) return std::nullopt;
    return vier_als<T>(teile, i + 1);
}

} // namespace

QString meldung_text(const Meldung& m) {
    QString text;
    for (const Name& n : meldungsnamen)
        if (n.art == m.art) text = QString::fromLatin1(n.text);
    switch (m.art) {
    case MeldungArt::Wunsch:
        return text + QStringLiteral(" aussen ") + rechteck(m.aussen) + QStringLiteral(" rahmen ") +
               raender(m.rahmen) + QStringLiteral(" bereich ") + rechteck(m.bereich);
    case MeldungArt::Rahmen:
        return text + u' ' + raender(m.rahmen);
    case MeldungArt::Abgebildet:
    case MeldungArt::Konfiguriert:
        return text + QStringLiteral(" klient ") + rechteck(m.klient) + QStringLiteral(" aussen ") +
               rechteck(m.aussen);
    case MeldungArt::Arbeitsbereich:
        return text + u' ' + rechteck(m.bereich);
    case MeldungArt::Zustand:
        return text + (m.frei ? QStringLiteral(" frei") : QStringLiteral(" fremd"));
    default:
        return text;
    }
}

QString handlung_text(const Handlung& h) {
    QString text = QStringLiteral("handlung ");
    switch (h.art) {
    case HandlungArt::Nichts:
        text += QStringLiteral("nichts");
        break;
    case HandlungArt::KlientSetzen:
        text += QStringLiteral("setzen ") + rechteck(h.klient);
        break;
    case HandlungArt::LageKorrigieren:
        text += QStringLiteral("korrigieren ") + rechteck(h.klient);
        break;
    }
    return h.zeigen ? text + QStringLiteral(" zeigen") : text;
}

std::optional<Meldung> meldung_lesen(const QString& zeile) {
    const QStringList teile = zeile.split(u' ', Qt::SkipEmptyParts);
    if (teile.isEmpty()) return std::nullopt;
    Meldung m;
    bool gefunden = false;
    for (const Name& n : meldungsnamen)
        if (teile[0] == QLatin1String(n.text)) {
            m.art = n.art;
            gefunden = true;
        }
    if (!gefunden) return std::nullopt;
    switch (m.art) {
    case MeldungArt::Wunsch: {
        const auto aussen = nach<QRect>(teile, "aussen");
        const auto rahmen = nach<QMargins>(teile, "rahmen");
        const auto bereich = nach<QRect>(teile, "bereich");
        if (!aussen || !rahmen || !bereich) return std::nullopt;
        m.aussen = *aussen;
        m.rahmen = *rahmen;
        m.bereich = *bereich;
        return m;
    }
    case MeldungArt::Rahmen: {
        const auto rahmen = vier_als<QMargins>(teile, 1);
        if (!rahmen) return std::nullopt;
        m.rahmen = *rahmen;
        return m;
    }
    case MeldungArt::Abgebildet:
    case MeldungArt::Konfiguriert: {
        const auto klient = nach<QRect>(teile, "klient");
        const auto aussen = nach<QRect>(teile, "aussen");
        if (!klient || !aussen) return std::nullopt;
        m.klient = *klient;
        m.aussen = *aussen;
        return m;
    }
    case MeldungArt::Arbeitsbereich: {
        const auto bereich = vier_als<QRect>(teile, 1);
        if (!bereich) return std::nullopt;
        m.bereich = *bereich;
        return m;
    }
    case MeldungArt::Zustand:
        if (teile.size() < 2) return std::nullopt;
        m.frei = teile[1] == QStringLiteral("frei");
        return m;
    default:
        return m;
    }
}

std::optional<Handlung> handlung_lesen(const QString& zeile) {
    const QStringList teile = zeile.split(u' ', Qt::SkipEmptyParts);
    if (teile.size() < 2 || teile[0] != QStringLiteral("handlung")) return std::nullopt;
    Handlung h;
    h.zeigen = teile.last() == QStringLiteral("zeigen");
    if (teile[1] == QStringLiteral("nichts")) return h;
    h.art = teile[1] == QStringLiteral("setzen")        ? HandlungArt::KlientSetzen
            : teile[1] == QStringLiteral("korrigieren") ? HandlungArt::LageKorrigieren
                                                        : HandlungArt::Nichts;
    const auto klient = vier_als<QRect>(teile, 2);
    if (h.art == HandlungArt::Nichts || !klient) return std::nullopt;
    h.klient = *klient;
    return h;
}
