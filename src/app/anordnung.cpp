#include "app/anordnung.h"

#include <algorithm>

HauptAnordnung hauptfenster_anordnung(int w, int h) {
    HauptAnordnung a;
    a.leinwand = QRect(20, 40, std::max(0, w - 40), std::max(0, h - 135));
    const int oben = a.leinwand.y() + a.leinwand.height() + 15;
    a.bild_speichern = QRect(10, oben, 280, 30);
    a.auswahl_speichern = QRect(320, oben, 280, 30);
    a.beenden = QRect(w - 290, oben, 280, 30);
    return a;
}
