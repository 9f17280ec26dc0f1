#pragma once
// The font mapper: a face and a Windows height (positive: the character cell in pixels) as the font
// drawn, the way Windows maps them.
//
// - Raster faces ("MS Sans Serif") exist in a few cell heights only: the largest that fits the height
//   is taken, the smallest when none does (a face is never drawn below its smallest size). They are
//   drawn with an installed close outline face at that cell.
// - Outline faces ("Tahoma", "Arial", "Roman" and any other) are drawn at the requested cell: the em
//   is the cell scaled by the face's units per em over its Windows ascent plus descent. A face the
//   system lacks is drawn with its metric-compatible or close installed face.
//
// kit::MakeFont (kit/Controls.h) returns ChooseFont(...).font.
#include <QFont>
#include <QString>

namespace kit {

struct FontChoice {
    QFont font;       // what to draw with: the installed face at its pixel size (the em)
    QString face;     // the installed face
    int cellHeight;   // the Windows cell the face is drawn at (raster: the size taken)
    bool raster;      // the requested face is a raster face
};

FontChoice ChooseFont(const QString& face, int height, bool bold = false);

} // namespace kit
