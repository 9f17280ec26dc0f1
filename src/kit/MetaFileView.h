#pragma once
// A page view: shows one page file, whole in its rectangle or enlarged ("zoomed") by its factors
// from a display origin.
//
// Factors: horizontal x, vertical counted in half steps (2 x the enlargement), so SetFactors(3, 6)
// enlarges three times each way. The origin is given on each axis on a scale of tenths: 0 shows the
// left or top edge of the enlarged page, values near 10 its right or bottom end.
#include <QPicture>
#include <QWidget>
#include <functional>
#include <optional>

namespace kit {

class MetaFileView : public QWidget {
    Q_OBJECT
public:
    explicit MetaFileView(QWidget* parent = nullptr);

    // Shows the page file `file` of a page `width` x `height` device pixels; an empty name shows no page.
    void SetFile(const QString& file, int width, int height);
    QString File() const { return file_; }
    bool HasPage() const { return !file_.isEmpty(); }

    // Zoomed display on, or the whole page (which also resets the origin to 0, 0 and the factors to 1, 2).
    void SetZoom(bool zoomed);
    bool Zoomed() const { return zoomed_; }
    void SetFactors(int horizontal, int verticalHalfSteps);
    int HorizontalFactor() const { return factorX_; }
    int VerticalFactor() const { return factorY_; }
    // Either axis may be left as it is.
    void SetOrigin(std::optional<double> x, std::optional<double> y);
    double OriginX() const { return originX_; }
    double OriginY() const { return originY_; }

    std::function<void()> onDoubleClick;
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> onKey;
    std::function<void(Qt::MouseButtons buttons, int delta)> onWheel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QString file_;
    QPicture picture_;
    int pageWidth_ = 1;
    int pageHeight_ = 1;
    bool zoomed_ = false;
    int factorX_ = 1;
    int factorY_ = 2;
    double originX_ = 0;
    double originY_ = 0;
};

} // namespace kit
