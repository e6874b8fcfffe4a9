#include "platform/dialoge.h"

#include "nahtstellen.h"
#include "platform/fenster.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

// The main window, while it is on the screen.
QWidget* hauptfenster() {
    for (QWidget* fenster : QApplication::topLevelWidgets())
        if (qobject_cast<HauptFenster*>(fenster) && fenster->isVisible()) return fenster;
    return nullptr;
}

// The active window, unless it takes no input, as a dialog of the program's own that is going (it lives on
// for a frame on Wayland, and would take the message box with it).
QWidget* aktives_fenster() {
    QWidget* fenster = QApplication::activeWindow();
    while (fenster && !fenster->isEnabled())
        fenster = fenster->parentWidget() ? fenster->parentWidget()->window() : nullptr;
    return fenster;
}

// The window a system dialog belongs to, and over which Qt centres it on that window's monitor: the active
// one; without one (the window manager gave the activation to nobody yet after a dialog went) the main
// window, else Qt would centre the dialog on the monitor under the mouse pointer.
QWidget* eltern() {
    QWidget* fenster = aktives_fenster();
    return fenster ? fenster : hauptfenster();
}

class QtDialoge final : public SystemDialoge {
  public:
    void nachricht(const QString& titel, const QString& text, bool ernst) override {
        const FokusZurueck fokus;
        QMessageBox box(ernst ? QMessageBox::Warning : QMessageBox::Information, titel, text,
                        QMessageBox::NoButton, eltern());
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setWindowModality(Qt::ApplicationModal);
        // after the modality: the message box re-parents itself there and drops every earlier window flag
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    }

    QString datei_oeffnen(const QString& titel, const QString& filtername, const QString& endung) override {
        const FokusZurueck fokus;
        QFileDialog dialog(eltern(), titel);
        datei_dialog_einrichten(dialog, filtername, endung);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QColor> farbe_waehlen(const QColor& vorgabe) override {
        const FokusZurueck fokus;
        QColorDialog dialog(vorgabe, eltern());
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.currentColor();
    }
};

} // namespace

FokusZurueck::FokusZurueck() : fenster_(aktives_fenster()), fokus_(QApplication::focusWidget()) {
    // without an active window (no window manager gave one yet) the focus widget's window is the one
    if (!fenster_ && fokus_) fenster_ = fokus_->window();
}

FokusZurueck::~FokusZurueck() {
    if (!fenster_ || !fenster_->isVisible()) return;
    fenster_->activateWindow();
    if (fokus_ && fokus_->window() == fenster_) fokus_->setFocus(Qt::ActiveWindowFocusReason);
}

void datei_dialog_einrichten(QFileDialog& dialog, const QString& filtername, const QString& endung) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // the dialog's model matches names without regard to letter case
    dialog.setNameFilter(filtername + QStringLiteral(" (*.") + endung + QStringLiteral(")"));
}

SystemDialoge& system_dialoge() {
    static QtDialoge qt;
    return nahtstellen.dialoge ? *nahtstellen.dialoge : qt;
}
