#pragma once
// Controls whose behaviour differs from Qt's defaults.

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>
#include <functional>

// A check box with three states whose click never leads back to the mixed state:
// unchecked or mixed becomes checked, checked becomes unchecked.
class DreiZustandsBox : public QCheckBox {
    Q_OBJECT
  public:
    DreiZustandsBox(const QString& text, QWidget* eltern);
    // 1 checked, 0 unchecked, -1 mixed.
    int zustand() const;
    // 0 unchecked, -1 mixed, anything else checked.
    void zustand_setzen(int wert);

  protected:
    void nextCheckState() override;
};

// A readout: disabled, so nobody types into it and the tab order passes it by, yet drawn in the text
// colour of an enabled field (a style's grey for disabled text is too faint for numbers the user reads),
// on the background a style gives disabled fields. Follows palette and theme changes.
class AbleseFeld : public QLineEdit {
    Q_OBJECT
  public:
    explicit AbleseFeld(QWidget* eltern);

  protected:
    void changeEvent(QEvent* ereignis) override;

  private:
    void textfarbe_angleichen();
};

// Sets a readout's text with the caret at its start, so a narrow field shows the number's first digits.
void ablesung_setzen(QLineEdit* feld, const QString& text);

// A plain panel that hands its own new size on, whoever changed it (the layout of its window, a window
// manager, a compositor, the user).
class GroessenPanel : public QWidget {
    Q_OBJECT
  public:
    explicit GroessenPanel(QWidget* eltern);
    // Called with the panel's size whenever that changed.
    void bei_neuer_groesse(std::function<void(QSize)> anordnen);

  protected:
    void resizeEvent(QResizeEvent* ereignis) override;

  private:
    std::function<void(QSize)> anordnen_;
};
