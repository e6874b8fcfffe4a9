#pragma once
// Windows whose close box and drops become records of the event queue.

#include <QDialog>
#include <QMainWindow>

class QAbstractButton;

// The main window: the close box raises a window-close record and closes nothing itself;
// each dropped local file raises one window-accept record with its path.
class HauptFenster : public QMainWindow {
    Q_OBJECT
  public:
    HauptFenster();

  protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dragMoveEvent(QDragMoveEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;
};

// A window of the program's own dialogs: its close box raises a window-close record;
// Escape presses its cancel button, Enter its default button.
class DialogFenster : public QDialog {
    Q_OBJECT
  public:
    explicit DialogFenster(QWidget* eltern);
    // The button that Escape presses.
    void abbrechen_knopf_setzen(QAbstractButton* knopf);

  protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void reject() override;

  private:
    QAbstractButton* abbrechen_ = nullptr;
};
