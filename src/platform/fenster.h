#pragma once
// Windows whose close box and drops become records of the event queue.

#include <QDialog>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <functional>

class QAbstractButton;

// Keeps a top-level window's outer frame, title bar and borders included, on a wanted rectangle.
// A window manager frames a window only after it is shown, and its frame margins are known only once
// it has reparented the window: until then an assumed frame stands for them. The moment the native
// window reports its frame (it is moved, resized or exposed with margins other than those assumed),
// the client rectangle is corrected and the window's contents are laid out for the new client size.
// A maximised, full-screen or minimised window is left alone.
class AussenRahmen : public QObject {
    Q_OBJECT
  public:
    // feste_groesse: the window's client size is fixed (and stays fixed at its corrected size).
    AussenRahmen(QWidget* fenster, bool feste_groesse);
    // The wanted outer rectangle; vermutet stands for the frame while the real one is not known.
    void setzen(const QRect& aussen, const QMargins& vermutet);
    const QRect& aussen() const { return aussen_; }
    // Lays the contents out again after a correction, once the client area has its new size.
    void nach_korrektur(std::function<void()> anordnen);
    // The native window reports its frame: margins other than those used so far correct the client
    // rectangle. Called on the window's own move, resize and expose events.
    void rahmen_melden(const QMargins& echt);

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void pruefen();
    void anwenden();

    QWidget* fenster_;
    bool feste_groesse_;
    QRect aussen_;
    // the frame the client rectangle was computed with
    QMargins rahmen_;
    std::function<void()> anordnen_;
    bool beobachtet_ = false;
    bool pruefung_angefordert_ = false;
};

// The margins that a window's frame adds around its client area (none while it is unframed).
QMargins rahmen_von(const QWidget* fenster);

// The main window: the close box raises a window-close record and closes nothing itself;
// each dropped local file raises one window-accept record with its path.
class HauptFenster : public QMainWindow {
    Q_OBJECT
  public:
    HauptFenster();
    // Where the outer frame goes.
    AussenRahmen& aussen_rahmen() { return *rahmen_; }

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
    // The button that Escape presses.
    void abbrechen_knopf_setzen(QAbstractButton* knopf);
    // Where the outer frame goes; a window of fixed size keeps its client size fixed when corrected.
    AussenRahmen& aussen_rahmen() { return *rahmen_; }

  protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void reject() override;

  private:
    QAbstractButton* abbrechen_ = nullptr;
    AussenRahmen* rahmen_;
};
