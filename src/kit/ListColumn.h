#pragma once
// Column definitions shared by both modes of the list control.
//
// A screen names its columns with an enum and passes one ListColumn per enum value, in order:
//     enum VentasColumn { Sel, NroTran, ... };
//     QList<kit::ListColumn> cols(12);
//     cols[Sel] = kit::ListColumn::check("Sel.", 40, "FLAG").withClickToggle();
//     cols[NroSerie] = kit::ListColumn::text("Número de\r\nSerie", 90, "NROSERIE").withEdit();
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
    std::optional<QFont> headerFont;       // this column's header font; none: the list's header font
    std::optional<QFont> font;             // data font; none: the list's font
    std::function<ListColours(int row)> colours; // colours of this column's cell in a row, over the row's
    int decimals = -1;                     // numbers: decimals shown; -1: 0 for whole numbers, else 2

    // Table mode only: what the cell shows and where an edit goes.
    QString field;                                   // field shown, and written by edits and toggles
    std::function<QVariant(const ListRecord&)> get;  // when set, shown instead of field

    static ListColumn text(QString header, int width, QString field = {})
    {
        ListColumn c;
        c.header = std::move(header);
        c.width = width;
        c.field = std::move(field);
        return c;
    }
    static ListColumn check(QString header, int width, QString field = {})
    {
        ListColumn c = text(std::move(header), width, std::move(field));
        c.kind = ListCellKind::Check;
        return c;
    }
    ListColumn withEdit(QString editPicture = {}, int positions = 0) const
    {
        ListColumn c = *this;
        c.editable = true;
        c.picture = std::move(editPicture);
        c.editWidth = positions;
        return c;
    }
    ListColumn withClickToggle() const { ListColumn c = *this; c.toggleOnClick = true; return c; }
    ListColumn withAlignment(Qt::Alignment a) const { ListColumn c = *this; c.alignment = a; return c; }
    ListColumn withHeaderColours(ListColours h) const { ListColumn c = *this; c.headerColours = h; return c; }
    ListColumn withFont(const QFont& f) const { ListColumn c = *this; c.font = f; return c; }
    ListColumn withHeaderFont(const QFont& f) const { ListColumn c = *this; c.headerFont = f; return c; }
    ListColumn withColours(std::function<ListColours(int row)> f) const { ListColumn c = *this; c.colours = std::move(f); return c; }
    ListColumn withDecimals(int d) const { ListColumn c = *this; c.decimals = d; return c; }
    ListColumn withGetter(std::function<QVariant(const ListRecord&)> g) const { ListColumn c = *this; c.get = std::move(g); return c; }
};

} // namespace kit
