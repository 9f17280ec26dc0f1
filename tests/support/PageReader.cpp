/*
 * Reads a saved QPicture back by replaying it into a paint device whose engine records primitives
 * instead of rasterizing them. Text items are kept with their position mapped through the current
 * transform and with the current font. Line calls are kept as lines. Polygons and paths are
 * reduced to one line through the middle of their bounds, since a thick rule can arrive that way.
 * Pixmaps are dropped. Lines() then rebuilds readable text rows from the recorded items.
 */
#include "support/PageReader.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <algorithm>
#include <map>

namespace prueba {

namespace {

// A paint engine that keeps what is drawn instead of drawing it.
class RecordingEngine : public QPaintEngine {
public:
    // The engine claims every feature, so QPainter hands it primitives with the transform left in
    // the state; that is why each point is mapped through transform_ here.
    explicit RecordingEngine(PageContent& content) : QPaintEngine(AllFeatures), content_(content) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only the transform and the font are tracked; pen, brush and clip changes are ignored.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyTransform)
            transform_ = state.transform();
        if (state.state() & DirtyFont)
            font_ = state.font();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        content_.texts.append({transform_.map(p), item.text(), font_});
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            content_.lines.append(transform_.map(lines[i]));
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            content_.lines.append(transform_.map(QLineF(lines[i])));
    }
    // A rule drawn with a wide pen may arrive as its outline: the centre line of its bounds.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        AddOutline(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPath(const QPainterPath& path) override { AddOutline(path.boundingRect()); }
    // User marks a custom engine, distinct from Qt's built-in engine types.
    Type type() const override { return User; }

private:
    // The line runs along the longer side of the mapped bounds. A 200 x 2 rectangle at (10, 50)
    // becomes the horizontal line from (10, 51) to (210, 51). A square, whose width is not less
    // than its height, also gives a horizontal line.
    void AddOutline(const QRectF& bounds)
    {
        const QRectF r = transform_.mapRect(bounds);
        const QPointF c = r.center();
        content_.lines.append(r.width() < r.height() ? QLineF(c.x(), r.top(), c.x(), r.bottom())
                                                     : QLineF(r.left(), c.y(), r.right(), c.y()));
    }
    PageContent& content_;
    QTransform transform_;
    QFont font_;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(PageContent& content) : engine_(content) {}
    // The device owns the engine, so the recording lives exactly as long as the device.
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine_); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            // A large extent, so that the page's coordinates fit on the device.
            return 100000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return QPicture().logicalDpiY(); // texts play back as recorded only at this resolution
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    RecordingEngine engine_;
};

} // namespace

PageContent ReadPageFile(const QString& file)
{
    // On a load failure the result has `read` false and no texts or lines.
    PageContent content;
    QPicture picture;
    if (!picture.load(file))
        return content;
    content.read = true;
    RecordingDevice device(content);
    QPainter painter(&device);
    picture.play(&painter);
    // The painter is ended explicitly so that the replay is complete before the content is
    // returned.
    painter.end();
    return content;
}

QStringList PageContent::Lines() const
{
    std::map<long long, QList<PageText>> byLine;
    // Baselines are bucketed by twice their y, rounded. At y 100.1 and 100.2 (200.2 and 200.4)
    // both texts fall into bucket 200 and share a row, while y 100.3 (200.6) goes to bucket 201.
    for (const PageText& t : texts)
        byLine[qRound64(t.position.y() * 2)].append(t);
    QStringList result;
    // The map is ordered by bucket, so rows come out top to bottom.
    for (auto& [y, items] : byLine) {
        // Within a row, items are ordered by x alone.
        std::sort(items.begin(), items.end(),
                  [](const PageText& a, const PageText& b) { return a.position.x() < b.position.x(); });
        QStringList parts;
        for (const PageText& t : items)
            parts << t.text;
        result << parts.join(QLatin1Char(' '));
    }
    return result;
}

} // namespace prueba
