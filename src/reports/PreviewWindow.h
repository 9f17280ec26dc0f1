#pragma once
// The preview's window: its close box, resizing and minimising reach the preview.
#include <QMainWindow>
#include <functional>

namespace reports {

class TPreview;

class PreviewWindow : public QMainWindow {
    Q_OBJECT
public:
    PreviewWindow(TPreview& preview, QWidget* parent);
    TPreview& Preview() const { return preview_; }

    // The area under the menu: the bar along its top, the page views and the scroll bars.
    QWidget* Desk() const { return desk_; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPreview& preview_;
    QWidget* desk_;
};

// The bar along the top of the preview: buttons, combos and the texts its paint handler draws.
class PreviewBar : public QWidget {
    Q_OBJECT
public:
    PreviewBar(QWidget* parent, std::function<void(QPainter&)> paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&)> paint_;
};

} // namespace reports
