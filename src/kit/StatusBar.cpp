/*
 * A status bar with a stretching message label on the left and fixed-width permanent items on the
 * right, each an optional bitmap beside a label that shortens its text with "…". AddDateAndClock
 * adds two such items, refreshed every second by a timer and watched by the bar's event filter, so
 * that a click on either opens the date and time settings and emits DateTimeClicked.
 */
#include "kit/StatusBar.h"

#include "kit/Controls.h"
#include "kit/DateTimeSettings.h"
#include "kit/ResourceLibrary.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace kit {

namespace {

// An item's text, ended with "…" when it is wider than the item.
class ItemLabel : public QLabel {
public:
    ItemLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

    // A zero minimum width lets the layout make the label narrower than its text; paintEvent then
    // elides it.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(foregroundRole()));
        // Elided to the contents width and drawn with the label's own alignment, replacing
        // QLabel's painting.
        painter.drawText(area, static_cast<int>(alignment()),
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), message_(new QLabel(this))
{
    setSizeGripEnabled(false);
    // Stretch 1 gives the message all width the permanent items leave.
    addWidget(message_, 1);
}

void StatusBar::SetMessage(const QString& text)
{
    message_->setText(text);
}

QString StatusBar::Message() const
{
    return message_->text();
}

QLabel* StatusBar::AddItem(const QString& text, int width, const QString& bitmapName)
{
    auto* item = new QWidget(this);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(4);
    if (!bitmapName.isEmpty()) {
        auto* picture = new QLabel(item);
        SetBitmap(picture, bitmapName);
        row->addWidget(picture);
    }
    auto* label = new ItemLabel(text, item);
    row->addWidget(label, 1);
    // The fixed width includes the 2-pixel margins, the picture and the 4-pixel spacing; the label
    // gets the rest.
    item->setFixedWidth(width);
    addPermanentWidget(item);
    return label;
}

void StatusBar::AddDateAndClock()
{
    // `date_` marks the pair as added, so a second call does nothing.
    if (date_)
        return;
    date_ = AddItem({}, 70);
    SetColors(date_, QColor(255, 0, 0));
    clock_ = AddItem({}, 70);
    date_->installEventFilter(this);
    clock_->installEventFilter(this);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &StatusBar::RefreshDateAndClock);
    timer_->start(1000);
    // Filled at once rather than a second later on the first timeout.
    RefreshDateAndClock();
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == date_ || watched == clock_) && event->type() == QEvent::MouseButtonRelease) {
        QString error;
        // A failure to open the settings is shown in the message; the signal is emitted either
        // way.
        if (!OpenDateTimeSettings(&error))
            SetMessage(error);
        emit DateTimeClicked();
    }
    // The release is passed on, not consumed.
    return QStatusBar::eventFilter(watched, event);
}

void StatusBar::RefreshDateAndClock()
{
    if (!date_)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Day, month and two-digit year; the clock below shows 24-hour time with seconds.
    date_->setText(now.toString(QStringLiteral("dd/MM/yy")));
    clock_->setText(now.toString(QStringLiteral("hh:mm:ss")));
}

} // namespace kit
