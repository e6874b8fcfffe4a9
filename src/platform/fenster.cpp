#include "platform/fenster.h"

#include "platform/ereignisse.h"
#include "platform/rahmen.h"
#include "platform/system.h"
#include "platform/x11_rahmen.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(platzierung_protokoll, "kadrino.platzierung", QtWarningMsg)

// How long a closing window waits for the compositor to take its last frame: a frame is due within a
// refresh; a compositor that draws nothing (hidden output) needn't keep the window.
constexpr int bild_frist_ms = 200;

// How long a window waits for the window manager to say what frame it will get.
constexpr int antwort_frist_ms = 500;

// What the program's windows learned of the X11 window manager, for the next window: the frame it put around
// the last one (also when its answer came after that window's wait), and whether the probe window was
// mapped (once per program). Whether it answers the question for the frame is decided per window: one that
// answers late under load is asked again for the next.
struct Gelernt {
    std::optional<QMargins> rahmen;
    bool erkundet = false;
};

Gelernt& gelernt() {
    static Gelernt g;
    return g;
}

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
    : QObject(fenster), fenster_(fenster), feste_groesse_(feste_groesse) {
    zustand_.wayland = auf_wayland();
    zustand_.bereich = arbeitsbereich(QGuiApplication::primaryScreen());
    // every monitor's, since the window's monitor is known only once its wanted frame is
    for (QScreen* schirm : QGuiApplication::screens())
        connect(schirm, &QScreen::availableGeometryChanged, this, [this, schirm](const QRect& bereich) {
            if (schirm != bezugsschirm()) return;
            Meldung m;
            m.art = MeldungArt::Arbeitsbereich;
            m.bereich = bereich;
            melden(m);
        });
}

AussenRahmen::~AussenRahmen() = default;

void AussenRahmen::setzen(const QRect& aussen, const QMargins& vermutet,
                          std::function<bool(const QSize& klient)> nach_oben) {
    gewuenscht_ = aussen;
    nach_oben_ = std::move(nach_oben);
    // the frame the X11 window manager put around the last window beats a guess from Qt's idea of it
    const QMargins rahmen = gelernt().rahmen.value_or(vermutet);
    // a window manager frames a window of fixed size otherwise (no resize handle): its size hints go out
    // before the frame is asked for
    if (feste_groesse_)
        fenster_->setFixedSize(in_arbeitsbereich(aussen, bereich()).marginsRemoved(rahmen).size());
    // the native window, so that a frame the platform knows before showing is used at once
    fenster_->winId();
    QWindow* nativ = fenster_->windowHandle();
    if (!beobachtet_) {
        // a new window in the log: the tables replay each from a fresh state
        qCDebug(platzierung_protokoll).noquote()
            << fenster_->objectName() << (zustand_.wayland ? "fenster wayland" : "fenster x11");
        nativ->installEventFilter(this);
        beobachter_ = x11_rahmen_beobachten(
            nativ,
            [this](const QMargins& rand) {
                // after Qt has handled the native event
                QMetaObject::invokeMethod(
                    this, [this, rand] { rahmen_melden(rand); }, Qt::QueuedConnection);
            },
            [this] { return zustand_.erfragt; });
        beobachtet_ = true;
    }
    Meldung m;
    m.art = MeldungArt::Wunsch;
    m.aussen = ziel(zustand_.rahmen_bekannt ? zustand_.rahmen : rahmen);
    m.rahmen = rahmen;
    m.bereich = bereich();
    melden(m);
    if (zustand_.phase != Phase::Entwurf || zustand_.rahmen_bekannt) return;
    rahmen_melden(x11_rahmen_ablesen(nativ).value_or(nativ->frameMargins()));
    if (!zustand_.rahmen_bekannt) rahmen_erfragen();
}

void AussenRahmen::rahmen_erfragen() {
    if (zustand_.erfragt || zustand_.wayland || !x11_rahmen_anfragen(fenster_->windowHandle())) return;
    Meldung m;
    m.art = MeldungArt::Erfragt;
    melden(m);
    // a window manager that doesn't answer in time holds the window up no longer; its answer still comes
    QTimer::singleShot(antwort_frist_ms, this, &AussenRahmen::ohne_antwort);
}

void AussenRahmen::ohne_antwort() {
    // one probe per program: a window manager that answered it frames the next windows alike
    if (zustand_.erfragt && !gelernt().erkundet) {
        gelernt().erkundet = true;
        probe_ = x11_rahmen_erkunden([this](const QMargins& rand) {
            QMetaObject::invokeMethod(
                this,
                [this, rand] {
                    probe_.reset();
                    rahmen_melden(rand);
                },
                Qt::QueuedConnection);
        });
        if (probe_) {
            QTimer::singleShot(antwort_frist_ms, this, &AussenRahmen::frist_melden);
            return;
        }
    }
    frist_melden();
}

void AussenRahmen::frist_melden() {
    probe_.reset();
    Meldung frist;
    frist.art = MeldungArt::Frist;
    melden(frist);
}

void AussenRahmen::zeigen(std::function<void()> zeigen, std::function<void()> danach) {
    zeigen_ = std::move(zeigen);
    abgebildet_ = std::move(danach);
    Meldung m;
    m.art = MeldungArt::Zeigen;
    melden(m);
}

QRect AussenRahmen::ziel(const QMargins& rahmen) const {
    QRect aussen = gewuenscht_;
    const QRect platz = bereich();
    if (nach_oben_ && nach_oben_(in_arbeitsbereich(aussen, platz).marginsRemoved(rahmen).size()))
        aussen.moveTop(platz.top());
    return aussen;
}

QScreen* AussenRahmen::bezugsschirm() const {
    // a dialog belongs on its parent's monitor, a window of its own on the one its wanted frame is on
    if (const QWidget* eltern = fenster_->parentWidget())
        if (QScreen* schirm = eltern->window()->screen()) return schirm;
    if (QScreen* schirm = QGuiApplication::screenAt(gewuenscht_.center())) return schirm;
    return QGuiApplication::primaryScreen();
}

QRect AussenRahmen::bereich() const {
    return arbeitsbereich(bezugsschirm());
}

void AussenRahmen::rahmen_melden(const QMargins& echt) {
    if (gemeldeter_rahmen_ == echt) return;
    gemeldeter_rahmen_ = echt;
    Meldung m;
    m.art = MeldungArt::Rahmen;
    m.rahmen = echt;
    melden(m);
    // the frame now known may leave the client too small where it is, or large enough again
    if (zustand_.phase != Phase::Entwurf || !nach_oben_) return;
    const QRect neu = in_arbeitsbereich(ziel(zustand_.rahmen), zustand_.bereich);
    if (neu == zustand_.aussen) return;
    Meldung wunsch;
    wunsch.art = MeldungArt::Wunsch;
    wunsch.aussen = neu;
    wunsch.rahmen = zustand_.rahmen;
    wunsch.bereich = zustand_.bereich;
    melden(wunsch);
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
    if (!nativ) return;
    // the window manager's own word first: a frame found by climbing the window tree may hold a shadow
    const std::optional<QMargins> x11 = x11_rahmen_ablesen(nativ);
    rahmen_melden(x11.value_or(nativ->frameMargins()));
    const bool frei =
        !(fenster_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    if (frei == zustand_.fremd) {
        Meldung m;
        m.art = MeldungArt::Zustand;
        m.frei = frei;
        melden(m);
    }
    if (!nativ->isExposed()) return;
    Meldung m;
    m.art = zustand_.phase == Phase::Abgebildet ? MeldungArt::Konfiguriert : MeldungArt::Abgebildet;
    m.klient = nativ->geometry();
    if (const std::optional<QPoint> lage = x11_klient_lage(nativ)) m.klient.moveTopLeft(*lage);
    // the frame as the program reckons it: Qt rounds each device margin to the nearest logical pixel, and
    // where a margin has no exact place (1 device pixel at a ratio of 2) its frame would start left of the
    // work area, a title bar off it, where the program's starts on its edge. While the frame window is still
    // smaller than the client (KDE's is 1 x 1 at first, the client not yet placed in it), Qt's frame says
    // where the window manager is putting it.
    const bool gerahmt = rahmen_glaubhaft(nativ->frameMargins(), true, zustand_.bereich.size()).has_value();
    const std::optional<QMargins> glaubhaft =
        x11 && gerahmt ? rahmen_glaubhaft(*x11, true, zustand_.bereich.size()) : std::nullopt;
    m.aussen = glaubhaft ? m.klient.marginsAdded(*glaubhaft) : fenster_->frameGeometry();
    if (m.art == MeldungArt::Konfiguriert && m.klient == gemeldet_klient_ && m.aussen == gemeldet_aussen_)
        return;
    gemeldet_klient_ = m.klient;
    gemeldet_aussen_ = m.aussen;
    melden(m);
    if (m.art == MeldungArt::Abgebildet && abgebildet_) std::exchange(abgebildet_, nullptr)();
}

void AussenRahmen::melden(const Meldung& meldung) {
    const Handlung handlung = platzieren(zustand_, meldung);
    if (beobachter_ && zustand_.rahmen_bekannt) gelernt().rahmen = zustand_.rahmen;
    const QString name = fenster_->objectName();
    qCDebug(platzierung_protokoll).noquote() << name << meldung_text(meldung);
    qCDebug(platzierung_protokoll).noquote() << name << handlung_text(handlung);
    anwenden(handlung);
}

void AussenRahmen::anwenden(const Handlung& handlung) {
    if (handlung.art != HandlungArt::Nichts) {
        const QRect& innen = handlung.klient;
        if (feste_groesse_) fenster_->setFixedSize(innen.size());
        if (zustand_.wayland) {
            // the compositor places the window; the client only says how large it would like to be
            fenster_->resize(innen.size());
        } else {
            // a client rectangle: the window manager keeps the client there and puts its frame around it
            fenster_->setGeometry(innen);
            // the widget hands on only what changed against its own geometry, so a size alone would go out
            // with the native window's position, which may still be one reported before the window manager
            // moved it
            if (fenster_->isVisible() && fenster_->windowHandle())
                fenster_->windowHandle()->setGeometry(innen);
        }
    }
    if (handlung.zeigen && zeigen_ && !zustand_.wayland && zustand_.angefordert.isValid())
        // the window manager's answer to the question for the frame may come with a configure of the
        // unmapped window, which Qt takes for its geometry: the window goes where it was asked to be
        fenster_->setGeometry(zustand_.angefordert);
    if (handlung.zeigen && zeigen_) {
        const std::function<void()> zeigen = std::move(zeigen_);
        zeigen_ = nullptr;
        zeigen();
    }
}

QRect arbeitsbereich() {
    return arbeitsbereich(QGuiApplication::primaryScreen());
}

QRect arbeitsbereich(const QScreen* schirm) {
    // Qt cuts _NET_WORKAREA, one rectangle for the whole X screen, to each monitor's geometry
    return schirm ? schirm->availableGeometry() : QRect(0, 0, bildschirm_breite(), bildschirm_hoehe());
}

QMargins rahmen_von(const QWidget* fenster) {
    const QRect innen = fenster->geometry();
    const QRect aussen = fenster->frameGeometry();
    const QMargins rand(innen.left() - aussen.left(), innen.top() - aussen.top(),
                        aussen.right() - innen.right(), aussen.bottom() - innen.bottom());
    return rahmen_glaubhaft(rand, true, arbeitsbereich(fenster->screen()).size()).value_or(QMargins());
}

HauptFenster::HauptFenster() : rahmen_(new AussenRahmen(this, false)) {
    setAcceptDrops(true);
}

void HauptFenster::zeigen() {
    rahmen_->zeigen([this] {
        if (auf_wayland())
            showMaximized();
        else
            show();
    });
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

// Deletes a window once Qt delivers the update asked for: it does so only after the pending frame's callback.
class NachDemBildLoeschen : public QObject {
  public:
    explicit NachDemBildLoeschen(QObject* fenster) : QObject(fenster), fenster_(fenster) {}

  protected:
    bool eventFilter(QObject*, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::UpdateRequest) fenster_->deleteLater();
        return false;
    }

  private:
    QObject* fenster_;
};

} // namespace

void DialogFenster::zeigen() {
    // a Wayland compositor asked to activate a window it has not mapped yet may hide it for good (mutter 43:
    // "stack_position >= 0" failed): there the keyboard is asked for once the window is on the screen
    const bool wayland = auf_wayland();
    rahmen_->zeigen(
        [this, wayland] {
            show();
            if (!wayland) activateWindow();
        },
        [this, wayland] {
            if (wayland) activateWindow();
        });
}

void DialogFenster::entsorgen() {
    ereignisse_verwerfen_von(this);
    QWindow* nativ = windowHandle();
    if (!auf_wayland() || !nativ || !isVisible()) {
        delete this;
        return;
    }
    entsorgt_ = true;
    setEnabled(false);
    nativ->installEventFilter(new NachDemBildLoeschen(this));
    nativ->requestUpdate();
    // deleteLater may be called more than once
    QTimer::singleShot(bild_frist_ms, this, &QObject::deleteLater);
}

void DialogFenster::abbrechen_knopf_setzen(QAbstractButton* knopf) {
    abbrechen_ = knopf;
}

void DialogFenster::closeEvent(QCloseEvent* ereignis) {
    ereignis->ignore();
    if (!entsorgt_) schliessen_melden(this);
}

void DialogFenster::reject() {
    if (abbrechen_ && abbrechen_->isEnabled()) abbrechen_->click();
}
