/*
 * Qt widgets are adapted here through their virtual handlers: a check box read and set as a
 * number, a disabled field that keeps its normal text colour, and a panel that hands its new size
 * to a callback.
 */
#include "platform/gadgets.h"

#include <QEvent>
#include <QPalette>
#include <QResizeEvent>

DreiZustandsBox::DreiZustandsBox(const QString& text, QWidget* eltern) : QCheckBox(text, eltern) {}

int DreiZustandsBox::zustand() const {
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return -1;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

// Any value but 0 and -1 checks the box, so 5 reads back as 1 from zustand().
void DreiZustandsBox::zustand_setzen(int wert) {
    if (wert == 0)
        setCheckState(Qt::Unchecked);
    else if (wert == -1)
        setCheckState(Qt::PartiallyChecked);
    else
        setCheckState(Qt::Checked);
}

// A click turns the partial state into checked and never brings it back.
void DreiZustandsBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

AbleseFeld::AbleseFeld(QWidget* eltern) : QLineEdit(eltern) {
    setEnabled(false);
    textfarbe_angleichen();
}

void AbleseFeld::changeEvent(QEvent* ereignis) {
    QLineEdit::changeEvent(ereignis);
    if (ereignis->type() == QEvent::PaletteChange || ereignis->type() == QEvent::StyleChange)
        textfarbe_angleichen();
}

void AbleseFeld::textfarbe_angleichen() {
    QPalette farben = palette();
    const QColor text = farben.color(QPalette::Active, QPalette::Text);
    // setting the palette raises one more PaletteChange, which then finds nothing to do
    if (farben.color(QPalette::Disabled, QPalette::Text) == text) return;
    farben.setColor(QPalette::Disabled, QPalette::Text, text);
    setPalette(farben);
}

// setText leaves the cursor at the end, which would scroll a long text to its tail; position 0
// shows its start.
void ablesung_setzen(QLineEdit* feld, const QString& text) {
    feld->setText(text);
    feld->setCursorPosition(0);
}

GroessenPanel::GroessenPanel(QWidget* eltern) : QWidget(eltern) {}

// Holds a single callback: a later call replaces it, and an empty function turns it off.
void GroessenPanel::bei_neuer_groesse(std::function<void(QSize)> anordnen) {
    anordnen_ = std::move(anordnen);
}

void GroessenPanel::resizeEvent(QResizeEvent* ereignis) {
    QWidget::resizeEvent(ereignis);
    if (anordnen_) anordnen_(size());
}
