/*
 * A widget that paints one recorded page picture, either fitted to its whole rectangle or enlarged
 * by its factors from an origin. The setters only store state and call update(), so all drawing
 * happens in paintEvent from the current file, factors and origin. Double clicks, keys and wheel
 * turns go to the optional std::function members.
 */
#include "kit/MetaFileView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

namespace kit {

MetaFileView::MetaFileView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
}

void MetaFileView::SetFile(const QString& file, int width, int height)
{
    file_ = file;
    picture_ = QPicture();
    // A file that cannot be loaded clears file_, so HasPage() turns false and paintEvent draws
    // nothing.
    if (!file.isEmpty() && !picture_.load(file))
        file_.clear();
    // Clamped to at least 1 because paintEvent divides by the page size when it scales.
    pageWidth_ = std::max(1, width);
    pageHeight_ = std::max(1, height);
    update();
}

void MetaFileView::SetZoom(bool zoomed)
{
    zoomed_ = zoomed;
    if (!zoomed) {
        originX_ = originY_ = 0;
        factorX_ = 1;
        factorY_ = 2;
    }
    update();
}

void MetaFileView::SetFactors(int horizontal, int verticalHalfSteps)
{
    factorX_ = std::max(1, horizontal);
    factorY_ = std::max(1, verticalHalfSteps);
    update();
}

void MetaFileView::SetOrigin(std::optional<double> x, std::optional<double> y)
{
    if (x)
        originX_ = *x;
    if (y)
        originY_ = *y;
    update();
}

void MetaFileView::paintEvent(QPaintEvent*)
{
    if (!HasPage())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRectF target(rect());
    if (zoomed_) {
        const double w = target.width() * factorX_;
        // The vertical factor counts half steps: in a 400-pixel-high widget, factorY_ 6 gives h =
        // 400 * 6 / 2 = 1200, three times the height. An origin of 5 then shifts the enlarged page
        // up by 5 / 10 * 1200 = 600 pixels.
        const double h = target.height() * factorY_ / 2.0;
        target = QRectF(-originX_ / 10 * w, -originY_ / 10 * h, w, h);
    }
    painter.translate(target.topLeft());
    // Maps page pixels onto the target, so a page of pageWidth_ x pageHeight_ fills the target
    // exactly.
    painter.scale(target.width() / pageWidth_, target.height() / pageHeight_);
    picture_.play(&painter);
}

void MetaFileView::mouseDoubleClickEvent(QMouseEvent*)
{
    if (onDoubleClick)
        onDoubleClick();
}

void MetaFileView::keyPressEvent(QKeyEvent* event)
{
    // Without a key callback the key goes to QWidget's own handling, so it can still reach the
    // parent.
    if (onKey)
        onKey(event->key(), event->modifiers());
    else
        QWidget::keyPressEvent(event);
}

void MetaFileView::wheelEvent(QWheelEvent* event)
{
    if (onWheel)
        onWheel(event->buttons(), event->angleDelta().y());
    // Accepted even without a callback, so a wheel turn never scrolls a parent widget.
    event->accept();
}

} // namespace kit
