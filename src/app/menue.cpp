/*
 * Builds the menu bar and carries out its commands. Each entry is connected with a tag; the tag
 * comes back through the event loop to Ereignis, which picks the action. The dialogs' results go
 * on to the photo intake or into zustand. The main window has to exist before the menus are
 * created, since its menu bar is used.
 */
#include "app/menue.h"

#include "app/autor.h"
#include "app/beenden.h"
#include "platform/dialoge.h"
#include "platform/ereignisse.h"
#include "platform/fenster.h"
#include "platform/system.h"
#include "workspace/einlesen.h"
#include "zustand.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The tag serves twice: it names the action, as in "menue_7" for a tag of 7, and it selects the
// case in Ereignis. Two entries with one tag would run the same command.
QAction* eintrag(QMenu* menue, const char* text, int tag, const QKeySequence& kurz) {
    QAction* aktion = menue->addAction(QString::fromUtf8(text));
    aktion->setObjectName(QStringLiteral("menue_%1").arg(tag));
    aktion->setShortcut(kurz);
    // The shortcut works while any window of the application is active, not just the one with the
    // menu bar.
    aktion->setShortcutContext(Qt::ApplicationShortcut);
    als_menue_verbinden(aktion, tag);
    return aktion;
}

void oeffnen() {
    const QString pfad =
        system_dialoge().datei_oeffnen(QStringLiteral("Das zuzuschneidende Bild auswählen"),
                                       QStringLiteral("Bild-Dateien"), QStringLiteral("jpg"));
    // An empty path means that no file was chosen; the current photo then stays.
    if (!pfad.isEmpty()) bild_einfuegen(pfad);
}

void rahmenfarbe_waehlen() {
    const TFarbe& alt = zustand.rahmenfarbe;
    const auto farbe =
        system_dialoge().farbe_waehlen(QColor(alt.rot_anteil, alt.gruen_anteil, alt.blau_anteil));
    // Without a chosen colour the old one stays in zustand.
    if (!farbe) return;
    // no repaint: the new colour shows at the canvas's next paint
    zustand.rahmenfarbe = zustand.rahmenfarbe.Create(farbe->red(), farbe->green(), farbe->blue());
}

} // namespace

// Depends on the arguments and the author constants alone; 1920 and 1080 end the text with
// "Desktop: 1920 x 1080".
QString ueber_text(const QString& version, int jahr, int schirm_breite, int schirm_hoehe) {
    return QStringLiteral("© ") + QString::number(jahr) + QStringLiteral(" Quendrik\n") +
           QString::fromUtf8(autor_anschrift) + QStringLiteral("\n") + QStringLiteral("EMail: ") +
           QString::fromUtf8(autor_email) + QStringLiteral("\n\n") + QStringLiteral("Version: ") + version +
           QStringLiteral("\n\nDesktop: ") + QString::number(schirm_breite) + QStringLiteral(" x ") +
           QString::number(schirm_hoehe);
}

int TMenue::erzeugen() {
    QMenuBar* leiste = zustand.hauptfenster->menuBar();
    m_files = leiste->addMenu(QStringLiteral("&Datei"));
    eintrag(m_files, "Öffnen", M_OEFFNEN, QKeySequence(Qt::CTRL | Qt::Key_O));
    m_files->addSeparator();
    eintrag(m_files, "Beenden", M_VERLASSEN, QKeySequence(Qt::CTRL | Qt::Key_F4));
    m_einst = leiste->addMenu(QStringLiteral("&Einstellungen"));
    eintrag(m_einst, "Rahmen&farbe", M_RAHMENFARBE, QKeySequence(Qt::CTRL | Qt::Key_F));
    m_help = leiste->addMenu(QStringLiteral("&Hilfe"));
    eintrag(m_help, "&Hilfe anzeigen", M_HILFE, QKeySequence(Qt::Key_F1));
    m_help->addSeparator();
    eintrag(m_help, "Über Kadrino", M_ABOUT, QKeySequence(Qt::CTRL | Qt::Key_I));
    leiste->update();
    return 0;
}

int TMenue::Ereignis(int tag, QObject* eintrag_) {
    (void)eintrag_;
    switch (tag) {
    case M_OEFFNEN:
        oeffnen();
        break;
    case M_VERLASSEN:
        // Does not return, so control cannot run on into the colour case although there is no
        // break.
        programm_beenden();
    case M_RAHMENFARBE:
        rahmenfarbe_waehlen();
        break;
    case M_HILFE:
        meldung(QStringLiteral("Quendrik fragen"));
        break;
    case M_ABOUT:
        meldung(ueber_text(zustand.version, aktuelles_jahr(), bildschirm_breite(), bildschirm_hoehe()));
        break;
    default:
        break;
    }
    return 0;
}
