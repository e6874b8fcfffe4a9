#include "platform/fenster.h"

#include "platform/ereignisse.h"
#include "platform/rahmen.h"
#include "platform/system.h"
#include "platform/x11_rahmen.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

// How long a closing window waits for the compositor to take its last frame: a frame is due within a
// refresh; a compositor that draws nothing (hidden output) needn't hold the program up.
constexpr int bild_frist_ms = 200;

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
    aussen_ = in_arbeitsbereich(aussen, arbeitsbereich());
    lage_korrekturen_ = 0;
    // a window manager frames a window of fixed size otherwise (no resize handle): its size hints go out
    // before the frame is asked for
    if (feste_groesse_) fenster_->setFixedSize(aussen_.marginsRemoved(vermutet).size());
    // the native window, so that a frame the platform knows before showing is used at once
    fenster_->winId();
    QWindow* nativ = fenster_->windowHandle();
    rahmen_ = vermutet;
    // the window manager's answer, zero margins included, is its frame to come
    const std::optional<QMargins> erfragt = fenster_->isVisible() ? std::nullopt : x11_rahmen_erfragen(nativ);
    const std::optional<QMargins> bekannt =
        rahmen_glaubhaft(erfragt.value_or(nativ->frameMargins()), erfragt.has_value(), aussen_.size());
    if (bekannt) rahmen_ = *bekannt;
    if (!beobachtet_) {
        nativ->installEventFilter(this);
        beobachtet_ = true;
    }
    anwenden();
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
    QWindow* nativ = fenster_->windowHandle();
    // the window manager's own word first: a frame found by climbing the window tree may hold a shadow
    if (nativ) rahmen_melden(x11_rahmen_ablesen(nativ).value_or(nativ->frameMargins()));
}

void AussenRahmen::rahmen_melden(const QMargins& echt) {
    if (fenster_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QWindow* nativ = fenster_->windowHandle();
    const bool abgebildet = nativ && nativ->isExposed();
    // the window manager decides the size itself: the layout follows the size it gave
    if (abgebildet && nativ->geometry().size() != angefordert_.size()) return;
    const std::optional<QMargins> glaubhaft = rahmen_glaubhaft(echt, abgebildet, arbeitsbereich().size());
    if (!glaubhaft) return;
    if (*glaubhaft != rahmen_) {
        rahmen_ = *glaubhaft;
        // a shown window is not moved for a frame other than the one reckoned with: what a window manager
        // reports during its map sequence, even before Qt counts the window as exposed, may be a passing
        // frame (i3 under load), and the window would jump; only a title bar outside the work area is put
        // back
        if (!fenster_->isVisible()) {
            anwenden();
            return;
        }
    }
    if (abgebildet) lage_pruefen();
}

void AussenRahmen::lage_pruefen() {
    if (auf_wayland() || lage_korrekturen_ >= 2) return;
    // a frame inside the work area stays where the window manager put it: moved now, it would jump
    const QRect rahmen = fenster_->frameGeometry();
    const QRect bereich = arbeitsbereich();
    if (rahmen.top() >= bereich.top() && rahmen.left() >= bereich.left()) return;
    const QPoint fehler = rahmen.topLeft() - aussen_.topLeft();
    ++lage_korrekturen_;
    versatz_ -= fehler;
    anwenden();
}

void AussenRahmen::anwenden() {
    const QRect innen = aussen_.marginsRemoved(rahmen_).translated(versatz_);
    angefordert_ = innen;
    if (feste_groesse_) fenster_->setFixedSize(innen.size());
    if (auf_wayland()) {
        // the compositor places the window; the client only says how large it would like to be
        fenster_->resize(innen.size());
        return;
    }
    // a client rectangle: the window manager keeps the client there and puts its frame around it
    fenster_->setGeometry(innen);
    // the widget hands on only what changed against its own geometry, so a size alone would go out with
    // the native window's position, which may still be one reported before the window manager moved it
    if (fenster_->isVisible() && fenster_->windowHandle()) fenster_->windowHandle()->setGeometry(innen);
}

QRect arbeitsbereich() {
    const QScreen* schirm = QGuiApplication::primaryScreen();
    return schirm ? schirm->availableGeometry() : QRect(0, 0, bildschirm_breite(), bildschirm_hoehe());
}

QMargins rahmen_von(const QWidget* fenster) {
    const QRect innen = fenster->geometry();
    const QRect aussen = fenster->frameGeometry();
    const QMargins rand(innen.left() - aussen.left(), innen.top() - aussen.top(),
                        aussen.right() - innen.right(), aussen.bottom() - innen.bottom());
    return rahmen_glaubhaft(rand, true, arbeitsbereich().size()).value_or(QMargins());
}

HauptFenster::HauptFenster() : rahmen_(new AussenRahmen(this, false)) {
    setAcceptDrops(true);
}

void HauptFenster::bei_neuer_groesse(std::function<void()> anordnen) {
    anordnen_ = std::move(anordnen);
}

void HauptFenster::zeigen() {
    if (auf_wayland())
        showMaximized();
    else
        show();
}

void HauptFenster::resizeEvent(QResizeEvent* ereignis) {
    // the layout has already given the central widget its new size
    QMainWindow::resizeEvent(ereignis);
    if (anordnen_) anordnen_();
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

DialogFenster::~DialogFenster() {
    // the children are still there to be told apart
    ereignisse_verwerfen_von(this);
}

void DialogFenster::bei_neuer_groesse(std::function<void()> anordnen) {
    anordnen_.push_back(std::move(anordnen));
}

void DialogFenster::resizeEvent(QResizeEvent* ereignis) {
    QDialog::resizeEvent(ereignis);
    for (const auto& anordnen : anordnen_)
        anordnen();
}

namespace {

// Ends the wait once Qt delivers the update asked for: it does so only after the pending frame's callback.
class AktualisierungFilter : public QObject {
  public:
    explicit AktualisierungFilter(QEventLoop& schleife) : schleife_(schleife) {}

  protected:
    bool eventFilter(QObject*, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::UpdateRequest) schleife_.quit();
        return false;
    }

  private:
    QEventLoop& schleife_;
};

} // namespace

void DialogFenster::letztes_bild_abwarten() {
    QWindow* nativ = windowHandle();
    if (!auf_wayland() || !nativ || !isVisible()) return;
    QEventLoop schleife;
    AktualisierungFilter filter(schleife);
    nativ->installEventFilter(&filter);
    nativ->requestUpdate();
    QTimer::singleShot(bild_frist_ms, &schleife, &QEventLoop::quit);
    schleife.exec(QEventLoop::ExcludeUserInputEvents);
    nativ->removeEventFilter(&filter);
}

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
