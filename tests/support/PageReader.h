#pragma once
// What a page file holds, read back: its texts with their places and fonts, and its lines.
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>

namespace prueba {

struct PageText {
    QPointF position; // baseline start, in device pixels
    QString text;
    QFont font;
};

struct PageContent {
    bool read = false; // false when the file could not be loaded
    QList<PageText> texts;
    QList<QLineF> lines;

    // The texts whose baselines lie within half a pixel of each other, joined left to right by one
    // blank, top to bottom.
    QStringList Lines() const;
};

PageContent ReadPageFile(const QString& file);

} // namespace prueba
