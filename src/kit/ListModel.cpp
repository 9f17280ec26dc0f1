/*
 * Turns cell values into the text, check state, alignment and font a list draws, and supplies the
 * column-driven parts of the Qt table model. ListCellText formats by value type: dates as
 * day/month/two-digit year, booleans as .T. or .F., numbers with the column's decimals or a chosen
 * count, and anything else through QVariant's string conversion. ListModel keeps the column
 * definitions, and columnCount, headerData, flags and cellData all index into them. cellData takes
 * a value already fetched for a cell and answers one role for it.
 */
#include "kit/ListModel.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace kit {

namespace {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString numberText(const QVariant& value, int decimals, bool european)
{
    const double number = value.toDouble();
    if (decimals < 0) {
        // A negative decimals value means automatic. Integer types get 0, and a double with no
        // fraction (12.0) also gets 0, giving "12". A double like 12.5 gets 2, giving "12.50".
        const bool whole = value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
        decimals = whole || number == std::floor(number) ? 0 : 2;
    }
    // QString::number uses no group separator, so 1234.5 with 2 decimals reads "1234.50".
    if (!european)
        return QString::number(number, 'f', decimals);
    // Point for thousands, comma for decimals.
    QLocale locale(QLocale::German, QLocale::Germany);
    // Group separators stay on, so 1234.5 with 2 decimals reads "1.234,50".
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(number, 'f', decimals);
}

} // namespace

QString ListCellText(const QVariant& value, const ListColumn& column, bool european)
{
    // Check columns draw a box, not text, and an invalid value draws nothing.
    if (column.kind == ListCellKind::Check || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDate) {
        const QDate date = value.toDate();
        // An invalid date shows an empty mask of the same eight characters as a dd/MM/yy date.
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yy")) : QStringLiteral("  /  /  ");
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    if (isNumber(value))
        return numberText(value, column.decimals, european);
    return value.toString();
}

ListModel::ListModel(QList<ListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

int ListModel::editWidth(int row, int column) const
{
    const int configured = columns_.at(column).editWidth;
    if (configured > 0)
        return configured;
    // Without a configured width, the width is the length of the current edit value. It is at
    // least 1, so an empty cell still allows one character.
    return std::max<int>(1, data(index(row, column), Qt::EditRole).toString().size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    // The model is flat, so any valid parent has no columns.
    return parent.isValid() ? 0 : columns_.size();
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    if (role == Qt::DisplayRole) {
        QString text = columns_.at(section).header;
        // Windows line ends in a header become single line breaks, so multi-line headers split
        // once per line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return text;
    }
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const ListColumn& column = columns_.at(index.column());
    // The else means a check column is never editable as text, even when its editable flag is set.
    if (column.kind == ListCellKind::Check)
        result |= Qt::ItemIsUserCheckable;
    else if (column.editable)
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant ListModel::cellData(const QVariant& value, int column, int role) const
{
    const ListColumn& def = columns_.at(column);
    switch (role) {
    case Qt::DisplayRole:
        // The display role always formats with european false, so numbers here use a decimal point
        // and no group separator.
        return ListCellText(value, def, false);
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (def.kind == ListCellKind::Check)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        // The column's own alignment wins. Otherwise check cells are centred, numbers
        // right-aligned and other values left-aligned, all vertically centred.
        if (def.alignment)
            return QVariant::fromValue(def.alignment);
        if (def.kind == ListCellKind::Check)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        const Qt::Alignment side = isNumber(value) ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(side | Qt::AlignVCenter);
    }
    case Qt::FontRole:
        if (def.font)
            return *def.font;
        return {};
    default:
        return {};
    }
}

} // namespace kit
