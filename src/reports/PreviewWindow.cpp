/*
 * Hosts the preview in a main window whose central desk is watched through an event filter, so
 * each resize of the desk asks the preview to repaint. PreviewBar paints its background first and
 * then hands the painter to its callback.
 */
#include "reports/PreviewWindow.h"

#include "reports/Preview.h"

#include <QCloseEvent>
#include <QPainter>

namespace reports {

PreviewWindow::PreviewWindow(TPreview& preview, QWidget* parent)
    : QMainWindow(parent, Qt::Window), preview_(preview), desk_(new QWidget(this))
{
    setObjectName(QStringLiteral("preview"));
    // With delete-on-close off, a close only hides the window and emits closed(); the window
    // object itself is not destroyed by it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCentralWidget(desk_);
    desk_->installEventFilter(this);
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closed();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == desk_ && event->type() == QEvent::Resize)
        preview_.PaintMeta();
    return QMainWindow::eventFilter(watched, event);
}

PreviewBar::PreviewBar(QWidget* parent, std::function<void(QPainter&)> paint)
    : QWidget(parent), paint_(std::move(paint))
{
}

void PreviewBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (paint_)
        paint_(painter);
}

} // namespace reports
