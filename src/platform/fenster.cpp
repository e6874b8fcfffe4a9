#include "platform/fenster.h"

#include "platform/ereignisse.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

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

AussenRahmen::AussenRahmen(QWidget* fenster, bool feste_groesse)
    : QObject(fenster), fenster_(fenster), feste_groesse_(feste_groesse) {}

void AussenRahmen::setzen(const QRect& aussen, const QMargins& vermutet) {
    aussen_ = aussen;
    // the native window, so that a frame the platform knows before showing is used at once
    fenster_->winId();
    const QMargins bekannt = fenster_->windowHandle()->frameMargins();
    rahmen_ = bekannt.isNull() ? vermutet : bekannt;
    if (!beobachtet_) {
        fenster_->windowHandle()->installEventFilter(this);
        beobachtet_ = true;
    }
    anwenden();
}

void AussenRahmen::nach_korrektur(std::function<void()> anordnen) {
    anordnen_ = std::move(anordnen);
}

bool AussenRahmen::eventFilter(QObject* objekt, QEvent* ereignis) {
    const QEvent::Type art = ereignis->type();
    if (objekt == fenster_->windowHandle() && !pruefung_angefordert_ &&
        (art == QEvent::Move || art == QEvent::Resize || art == QEvent::Expose)) {
        // after Qt has taken the new geometry in: the check runs once this event is through
        pruefung_angefordert_ = true;
        QMetaObject::invokeMethod(this, &AussenRahmen::pruefen, Qt::QueuedConnection);
    }
    return false;
}

void AussenRahmen::pruefen() {
    pruefung_angefordert_ = false;
    if (fenster_->windowHandle()) rahmen_melden(fenster_->windowHandle()->frameMargins());
}

void AussenRahmen::rahmen_melden(const QMargins& echt) {
    if (fenster_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    if (echt.isNull() || echt == rahmen_) return;
    rahmen_ = echt;
    anwenden();
    if (anordnen_) anordnen_();
}

void AussenRahmen::anwenden() {
    const QRect innen = aussen_.marginsRemoved(rahmen_);
    if (feste_groesse_) fenster_->setFixedSize(innen.size());
    // a client rectangle: the window manager keeps the client there and puts its frame around it
    fenster_->setGeometry(innen);
    // the widget hands on only what changed against its own geometry, so a size alone would go out with
    // the native window's position, which may still be one reported before the window manager moved it
    if (fenster_->isVisible() && fenster_->windowHandle()) fenster_->windowHandle()->setGeometry(innen);
}

QMargins rahmen_von(const QWidget* fenster) {
    const QRect innen = fenster->geometry();
    const QRect aussen = fenster->frameGeometry();
    return {innen.left() - aussen.left(), innen.top() - aussen.top(), aussen.right() - innen.right(),
            aussen.bottom() - innen.bottom()};
}

HauptFenster::HauptFenster() : rahmen_(new AussenRahmen(this, false)) {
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

DialogFenster::DialogFenster(QWidget* eltern) : QDialog(eltern), rahmen_(new AussenRahmen(this, true)) {}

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
