#pragma once
// Windows whose close box and drops become records of the event queue.

#include <QDialog>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <functional>
#include <vector>

class QAbstractButton;

// Keeps a top-level window's outer frame, title bar and borders included, on a wanted rectangle inside the
// work area. A window manager frames a window only after it is shown: before the first show the frame is
// asked for (where the window manager answers that), else an assumed frame stands for it until the native
// window reports one that can be believed (on a move, resize or expose); then the client rectangle is
// corrected. The contents follow the client size by the window's own resize events, whoever changed it. A
// maximised, full-screen or minimised window is left alone, and so is one whose window manager gave it
// another size than the one asked for (a tiling layout): asked again, it would refuse without a word, and Qt
// would believe the size asked for. On Wayland the compositor places every window: only the size is asked
// for.
class AussenRahmen : public QObject {
    Q_OBJECT
  public:
    // feste_groesse: the window's client size is fixed (and stays fixed at its corrected size).
    AussenRahmen(QWidget* fenster, bool feste_groesse);
    // The wanted outer rectangle, kept inside the work area; vermutet stands for the frame while the real
    // one is not known.
    void setzen(const QRect& aussen, const QMargins& vermutet);
    const QRect& aussen() const { return aussen_; }
    // The client size last asked for: the outer size less the frame reckoned with.
    QSize angefordert() const { return angefordert_.size(); }
    // The native window reports its frame: before the window is shown, believable margins other than those
    // used so far correct the client rectangle; once it is shown, only a frame whose title bar is outside
    // the work area is put back. Called on the window's own move, resize and expose events.
    void rahmen_melden(const QMargins& echt);

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void pruefen();
    void anwenden();
    // A frame found above or left of the work area (a title bar above the screen): asked once more, shifted
    // by the error. One inside it is left where the window manager put it (i3 puts a new frame where its
    // client was asked to be, but later moves the client): corrected, it would jump.
    void lage_pruefen();

    QWidget* fenster_;
    bool feste_groesse_;
    QRect aussen_;
    // the frame the client rectangle was computed with
    QMargins rahmen_;
    // the client rectangle last asked for
    QRect angefordert_;
    bool beobachtet_ = false;
    bool pruefung_angefordert_ = false;
    // a window manager that keeps a frame elsewhere is not asked without end
    int lage_korrekturen_ = 0;
    // what this window manager's placement takes off: added to every client position asked for
    QPoint versatz_;
};

// The work area of the primary screen: the screen less the panels.
QRect arbeitsbereich();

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
    // Called whenever the client area changed its size, to lay the contents out for it.
    void bei_neuer_groesse(std::function<void()> anordnen);
    // Shows the window: at its outer frame on X11; on Wayland asking to fill the screen (maximised).
    void zeigen();

  protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dragMoveEvent(QDragMoveEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;

  private:
    AussenRahmen* rahmen_;
    std::function<void()> anordnen_;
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
    // Before the window goes: on Wayland, waits a short while until the compositor has taken its last frame.
    // Qt 6.4 answers a frame's callback on a thread of its own, and a window destroyed meanwhile ends the
    // program (wl_proxy_unref: assertion on the refcount).
    void letztes_bild_abwarten();

  protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void reject() override;

  private:
    QAbstractButton* abbrechen_ = nullptr;
    AussenRahmen* rahmen_;
    std::vector<std::function<void()>> anordnen_;
};
