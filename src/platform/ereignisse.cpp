/*
 * Qt signals become records in one process-wide queue, which is emptied from the front, so records
 * are handled in the order they arrived. Waiting alternates between looking at the queue and
 * letting Qt run the handlers that fill it. A record holds only a pointer to its source, so a
 * window's records have to go before the window does. Nothing here locks, so callers must share
 * one thread.
 */
#include "platform/ereignisse.h"

#include "nahtstellen.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QList>
#include <deque>
#include <memory>

namespace {

std::deque<Ereignis>& warteschlange() {
    static std::deque<Ereignis> schlange;
    return schlange;
}

Ereignis aktion_von(QObject* quelle) {
    Ereignis e;
    e.art = EreignisArt::GadgetAktion;
    e.quelle = quelle;
    return e;
}

} // namespace

void ereignis_einreihen(const Ereignis& ereignis) {
    warteschlange().push_back(ereignis);
}

bool ereignis_holen(Ereignis& ereignis) {
    if (warteschlange().empty()) return false;
    ereignis = warteschlange().front();
    warteschlange().pop_front();
    return true;
}

Ereignis ereignis_warten() {
    Ereignis e;
    for (;;) {
        if (nahtstellen.warte_beobachter) nahtstellen.warte_beobachter();
        if (ereignis_holen(e)) return e;
        QCoreApplication::sendPostedEvents();
        if (ereignis_holen(e)) return e;
        // Sleeps until Qt has something to deliver. The second look at the queue comes first
        // because a posted event may have pushed a record, which would otherwise lie there until
        // the next event.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool ereignis_wartet(EreignisArt art, const QObject* quelle) {
    for (const Ereignis& e : warteschlange())
        if (e.art == art && e.quelle == quelle) return true;
    return false;
}

int ereignisse_wartend() {
    return static_cast<int>(warteschlange().size());
}

void ereignisse_verwerfen() {
    warteschlange().clear();
}

// Needs a live window that still has its children: DialogFenster calls it in its destructor,
// before QObject deletes them.
void ereignisse_verwerfen_von(const QObject* fenster) {
    // only live objects are asked for their children; a record's source is compared, never followed
    const QList<QObject*> kinder = fenster->findChildren<QObject*>();
    std::erase_if(warteschlange(),
                  [&](const Ereignis& e) { return e.quelle == fenster || kinder.contains(e.quelle); });
}

void als_gadget_verbinden(QAbstractButton* knopf) {
    QObject::connect(knopf, &QAbstractButton::clicked, knopf,
                     [knopf] { ereignis_einreihen(aktion_von(knopf)); });
}

void als_gadget_verbinden(QLineEdit* feld) {
    QObject::connect(feld, &QLineEdit::textEdited, feld, [feld] { ereignis_einreihen(aktion_von(feld)); });
}

void als_gadget_verbinden(QComboBox* box) {
    // The program selects an entry only before wiring, so the last pick is the current entry.
    auto letzter = std::make_shared<int>(box->currentIndex());
    QObject::connect(box, &QComboBox::activated, box, [box, letzter](int index) {
        // Qt emits activated even when the user picks the entry already shown. With entry 2
        // current, picking 2 stops here; picking 0 pushes a record, and the next pick is compared
        // with 0.
        if (index == *letzter) return;
        *letzter = index;
        ereignis_einreihen(aktion_von(box));
    });
}

void als_menue_verbinden(QAction* eintrag, int tag) {
    QObject::connect(eintrag, &QAction::triggered, eintrag, [eintrag, tag] {
        Ereignis e;
        e.art = EreignisArt::MenueAktion;
        e.quelle = eintrag;
        e.daten = tag;
        ereignis_einreihen(e);
    });
}
