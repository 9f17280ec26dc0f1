/*
 * Stacks square icon buttons down a fixed-width column, each added just above a trailing stretch
 * and wired to its action under a label naming it.
 */
#include "kit/ButtonBar.h"

#include "kit/Controls.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kit {

ButtonBar::ButtonBar(QWidget* parent, int buttonSize)
    : QWidget(parent), buttonSize_(buttonSize), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Stays last: AddButton inserts at count()-1, so buttons stack from the top in the order
    // added.
    layout_->addStretch();
    setFixedWidth(buttonSize);
}

QToolButton* ButtonBar::AddButton(const QString& bitmapName, const QString& tipText, const QString& tipTitle,
                                  std::function<void()> action, Click click)
{
    auto* button = new QToolButton(this);
    button->setFixedSize(buttonSize_, buttonSize_);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SetBitmap(button, bitmapName);
    // Eight pixels smaller than the button: at the default size 50, the icon is 42 by 42.
    button->setIconSize(QSize(buttonSize_ - 8, buttonSize_ - 8));
    if (!tipText.isEmpty() || !tipTitle.isEmpty())
        SetBalloonTip(button, tipText, tipTitle);
    layout_->insertWidget(layout_->count() - 1, button);
    // Falls back to the bitmap name when the title is empty.
    const QString where = QStringLiteral("button bar: ") + (tipTitle.isEmpty() ? bitmapName : tipTitle);
    Wire(button, std::move(action), click, where);
    buttons_.append(button);
    return button;
}

} // namespace kit
