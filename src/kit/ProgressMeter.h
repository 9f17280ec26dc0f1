#pragma once
// The progress bar of a pass of rows or requests.
//
//   kit::ProgressMeter meter(dlg.Meter(4013));
//   meter.SetRange(rows);
//   for (...) { meter.Step(); ...; if (failed) { meter.Show(); box; return; } }
//   meter.MoveNow(0);
//
// The position follows every move. The bar shows it, and the window processes its pending messages,
// at most once per frame (a repaint per row would cost more than the row's own work); the end of the
// range always shows. Whatever ends a pass shows the exact position: Show(), MoveNow(), or the
// meter's end.
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <chrono>

namespace kit {

// How often a pass shows its bar and lets the window process its pending messages.
inline constexpr std::chrono::milliseconds kMeterFrame{100};

class ProgressMeter {
public:
    explicit ProgressMeter(QProgressBar* bar = nullptr) : bar_(bar) {}
    ~ProgressMeter() { Show(); }
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    void SetBar(QProgressBar* bar) { bar_ = bar; }
    QProgressBar* Bar() const { return bar_; }
    // Tests see every move with a frame of 0.
    void SetFrame(std::chrono::milliseconds frame) { frame_ = frame; }

    // The range 0..maximum at position 0, shown (an empty pass keeps a range of 0..1: 0..0 would turn
    // the bar into a busy indicator).
    void SetRange(int maximum);
    // To `position`, shown with the window's pending messages at most once per frame.
    void Move(int position);
    void Step() { Move(position_ + 1); }
    // The bar at the exact position now.
    void Show();
    // To `position`, shown now with the window's pending messages.
    void MoveNow(int position);
    int Position() const { return position_; }

private:
    QPointer<QProgressBar> bar_;
    std::chrono::milliseconds frame_ = kMeterFrame;
    int position_ = 0;
    QElapsedTimer shown_;
};

} // namespace kit
