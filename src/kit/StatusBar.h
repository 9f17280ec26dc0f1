#pragma once
// A status bar: a message area, items of fixed width (text and optional bitmap), and the date
// (dd/mm/yy, red) and clock (hh:mm:ss) refreshed every second. An item's text too long for it ends
// in "…" (its text() stays whole). A click on the date or the clock opens the desktop's date and
// time settings (kit/DateTimeSettings.h), saying in the message area when it cannot, and emits
// DateTimeClicked.
#include <QStatusBar>

class QLabel;
class QTimer;

namespace kit {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    void SetMessage(const QString& text);
    QString Message() const;
    // An item at the right of the message area. Returns its label to change its text later.
    QLabel* AddItem(const QString& text, int width, const QString& bitmapName = {});
    // Adds the date and the clock items (call once, after the other items).
    void AddDateAndClock();
    QLabel* DateItem() const { return date_; }
    QLabel* ClockItem() const { return clock_; }
    // Redisplays date and clock now (the timer does it every second).
    void RefreshDateAndClock();

signals:
    void DateTimeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* message_;
    QLabel* date_ = nullptr;
    QLabel* clock_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace kit
