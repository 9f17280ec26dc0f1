#pragma once
// A vertical bar of bitmap buttons (no captions, 2007 look) on the left edge of a window.
//
//   auto* bar = new kit::ButtonBar(mainWindow);
//   QAbstractButton* b = bar->AddButton("proveedor", "Recepción de ...", "RECEPCION",
//                                        [&] { Recepcion(); }, kit::Click::Sound);
#include "kit/Dialog.h"

#include <QWidget>
#include <functional>

class QToolButton;
class QVBoxLayout;

namespace kit {

class ButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit ButtonBar(QWidget* parent = nullptr, int buttonSize = 50);

    // Adds a button showing the bitmap, with a balloon tooltip (no tooltip when both are empty).
    QToolButton* AddButton(const QString& bitmapName, const QString& tipText, const QString& tipTitle,
                           std::function<void()> action, Click click = Click::Sound);
    QList<QToolButton*> Buttons() const { return buttons_; }

private:
    int buttonSize_;
    QVBoxLayout* layout_;
    QList<QToolButton*> buttons_;
};

} // namespace kit
