#pragma once
// Column definitions shared by both modes of the list control.
//
// A screen names its columns with an enum and passes one ListColumn per enum value, in order:
//     enum VentasColumn { Sel, NroTran, ... };
//     QList<kit::ListColumn> cols(12);
//     cols[Sel] = {.header = "Sel.", .width = 40, .kind = kit::ListCellKind::Check, .field = "FLAG"};
#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kit {

struct ListRecord;

// A text and a background colour; an invalid colour leaves the one beneath in place.
struct ListColours {
    QColor text;
    QColor back;
};

enum class ListCellKind {
    Text,  // the value as text (dates dd/mm/yy, numbers with the list's number format)
    Check, // a logical value drawn as a ticked or empty box; the space bar toggles it
};

struct ListColumn {
    QString header;                        // "\r\n" (or "\n") breaks it into lines
    int width = 80;                        // pixels
    ListCellKind kind = ListCellKind::Text;
    Qt::Alignment alignment = {};          // none: checks centred, numbers right, text left
    bool editable = false;                 // in-place editor (Enter, double click, typing under fast edit)
    QString picture;                       // "@!": typed letters become upper case
    int editWidth = 0;                     // editor positions; 0: the cell text's length (at least 1),
                                           // in table mode the field's width
    bool toggleOnClick = false;            // a check cell toggled by a single click too
    ListColours headerColours;             // invalid: the list's header colours
    std::optional<QFont> font;             // data font; none: the list's font
    std::function<ListColours(int row)> colours; // colours of this column's cell in a row, over the row's
    int decimals = -1;                     // numbers: decimals shown; -1: 0 for whole numbers, else 2

    // Table mode only: what the cell shows and where an edit goes.
    QString field;                                   // field shown, and written by edits and toggles
    std::function<QVariant(const ListRecord&)> get;  // when set, shown instead of field
};

} // namespace kit
