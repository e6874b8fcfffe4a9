#include "platform/fenster.h"

#include "platform/ereignisse.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

bool hat_dateien(const QMimeData* daten) {
    if (!daten || !daten->hasUrls()) return false;
    for (const QUrl& url : daten->urls())
        if (url.isLocalFile()) return true;
    return false;
}

void schliessen_melden(QObject* fenster) {
    Ereignis e;
    e.art = EreignisArt::FensterSchliessen;
    e.quelle = fenster;
    ereignis_einreihen(e);
}

} // namespace

HauptFenster::HauptFenster() {
    setAcceptDrops(true);
}

void HauptFenster::closeEvent(QCloseEvent* ereignis) {
    ereignis->ignore();
    schliessen_melden(this);
}

void HauptFenster::dragEnterEvent(QDragEnterEvent* ereignis) {
    if (hat_dateien(ereignis->mimeData())) ereignis->acceptProposedAction();
}

void HauptFenster::dragMoveEvent(QDragMoveEvent* ereignis) {
    if (hat_dateien(ereignis->mimeData())) ereignis->acceptProposedAction();
}

void HauptFenster::dropEvent(QDropEvent* ereignis) {
    if (!hat_dateien(ereignis->mimeData())) return;
    for (const QUrl& url : ereignis->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        Ereignis e;
        e.art = EreignisArt::FensterAnnahme;
        e.quelle = this;
        e.text = url.toLocalFile();
        ereignis_einreihen(e);
    }
    ereignis->acceptProposedAction();
}

DialogFenster::DialogFenster(QWidget* eltern) : QDialog(eltern) {}

void DialogFenster::abbrechen_knopf_setzen(QAbstractButton* knopf) {
    abbrechen_ = knopf;
}

void DialogFenster::closeEvent(QCloseEvent* ereignis) {
    ereignis->ignore();
    schliessen_melden(this);
}

void DialogFenster::reject() {
    if (abbrechen_ && abbrechen_->isEnabled()) abbrechen_->click();
}
