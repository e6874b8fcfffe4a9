#pragma once
// Windows whose close box and drops become records of the event queue.

#include "platform/platzierung.h"

#include <QDialog>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QScreen;

class X11RahmenBeobachter;
class X11RahmenProbe;

// Keeps a top-level window's outer frame, title bar and borders included, on a wanted rectangle inside the
// work area of its monitor (a dialog's: its parent's), by feeding what the program wants and what the window
// system reports into the placement step (platform/platzierung.h) and doing what it says. Before the first
// show the frame is asked for where the window manager answers that, and the show waits for the answer (or a
// short while), so that the window is mapped once, where it stays. The contents follow the client size by the
// window's own resize events, whoever changed it. On Wayland the compositor places every window: only the
// size is asked for.
class AussenRahmen : public QObject {
    Q_OBJECT
  public:
    // feste_groesse: the window's client size is fixed (and stays fixed at its corrected size).
    AussenRahmen(QWidget* fenster, bool feste_groesse);
    ~AussenRahmen() override;
    // The wanted outer rectangle, kept inside the work area; vermutet stands for the frame while the real
    // one is not known. nach_oben, given the client size that the outer size leaves with the frame reckoned
    // with, says whether the window goes to the top of the work area instead; asked again whenever the
    // frame becomes known before the show.
    void setzen(const QRect& aussen, const QMargins& vermutet,
                std::function<bool(const QSize& klient)> nach_oben = nullptr);
    const QRect& aussen() const { return zustand_.aussen; }
    // The client size last asked for: the outer size less the frame reckoned with.
    QSize angefordert() const { return zustand_.angefordert.size(); }
    // The window system reports the window's frame: before the window is shown, it decides the client
    // rectangle; once shown, the window stays where it is.
    void rahmen_melden(const QMargins& echt);
    // Shows the window by zeigen, once the frame asked for is known or the window manager took too long;
    // then, once the window is on the screen, runs danach.
    void zeigen(std::function<void()> zeigen, std::function<void()> danach = nullptr);

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void pruefen();
    void melden(const Meldung& meldung);
    void anwenden(const Handlung& handlung);
    void rahmen_erfragen();
    // the outer rectangle wanted for the frame rahmen: at the top where the client would be too small
    QRect ziel(const QMargins& rahmen) const;
    // the monitor whose work area the window is kept in: a dialog's parent's, else the one of the wanted
    // frame
    QScreen* bezugsschirm() const;
    QRect bereich() const;
    // the question went unanswered for this window: a probe window is asked once per program, then the wait
    // ends
    void ohne_antwort();
    void frist_melden();

    QWidget* fenster_;
    bool feste_groesse_;
    Platzierung zustand_;
    std::function<void()> zeigen_;
    std::function<void()> abgebildet_;
    QRect gewuenscht_;
    std::function<bool(const QSize&)> nach_oben_;
    std::unique_ptr<X11RahmenBeobachter> beobachter_;
    std::unique_ptr<X11RahmenProbe> probe_;
    bool beobachtet_ = false;
    bool pruefung_angefordert_ = false;
    // what was last reported, so that a repeated event is not reported again
    std::optional<QMargins> gemeldeter_rahmen_;
    QRect gemeldet_klient_, gemeldet_aussen_;
};

// The work area of the primary monitor: the monitor less the panels.
QRect arbeitsbereich();
// The work area of the monitor schirm (the primary's size without one).
QRect arbeitsbereich(const QScreen* schirm);

// The margins that a window's frame adds around its client area; none while it is unframed or while
// they can't be believed.
QMargins rahmen_von(const QWidget* fenster);

// The main window: the close box raises a window-close record and closes nothing itself;
// each dropped local file raises one window-accept record with its path.
class HauptFenster : public QMainWindow {
    Q_OBJECT
  public:
    HauptFenster();
    // Where the outer frame goes.
    AussenRahmen& aussen_rahmen() { return *rahmen_; }
    // Shows the window: at its outer frame on X11; on Wayland asking to fill the screen (maximised).
    void zeigen();

  protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dragMoveEvent(QDragMoveEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;

  private:
    AussenRahmen* rahmen_;
};

// A window of the program's own dialogs: its close box raises a window-close record;
// Escape presses its cancel button, Enter its default button.
class DialogFenster : public QDialog {
    Q_OBJECT
  public:
    explicit DialogFenster(QWidget* eltern);
    // Its records waiting in the queue go with it.
    ~DialogFenster() override;
    // The button that Escape presses.
    void abbrechen_knopf_setzen(QAbstractButton* knopf);
    // Where the outer frame goes; a window of fixed size keeps its client size fixed when corrected.
    AussenRahmen& aussen_rahmen() { return *rahmen_; }
    // Called, in the order given, whenever the client area changed its size.
    void bei_neuer_groesse(std::function<void()> anordnen);
    // Shows the window where its frame goes, and gives it the keyboard.
    void zeigen();
    // The window goes: deleted at once, or on Wayland once the compositor has taken its last frame (Qt 6.4
    // answers a frame's callback on a thread of its own, and a window destroyed meanwhile ends the program:
    // wl_proxy_unref, assertion on the refcount). Meanwhile it takes no input and raises no records.
    void entsorgen();

  protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void reject() override;

  private:
    QAbstractButton* abbrechen_ = nullptr;
    bool entsorgt_ = false;
    AussenRahmen* rahmen_;
    std::vector<std::function<void()>> anordnen_;
};
