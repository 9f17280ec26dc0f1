/*
 * Builds the MXTRAZA table's path and the field layout of a test table, and converts stored
 * dd/mm/yy dates to and from QDate.
 */
#include "mxtraza/MxTraza.h"

#include "platform/Settings.h"

namespace mxtraza {
QString MxTrazaPath(const QString& driveRoot)
{
    QString root = driveRoot;
    // Drops every trailing slash, so "/srv/c/" and "/srv/c" both give "/srv/c/meldorix/mxtraza"; a
    // root of "/" alone becomes empty and gives "/meldorix/mxtraza".
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QStringLiteral("/meldorix/mxtraza");
}

std::vector<tables::FieldDef> MxTrazaFields()
{
    return {
        {kFlag, 'L', 1, 0},     {kNroTran, 'C', 20, 0},  {kFechaOp, 'D', 8, 0},    {kHora, 'C', 5, 0},
        {kGtin, 'C', 14, 0},    {kNroSerie, 'C', 20, 0}, {kProducto, 'C', 40, 0},  {kCodOs, 'C', 10, 0},
        {kNroAf, 'C', 20, 0},   {kNroTick, 'C', 20, 0},  {kDError, 'C', 100, 0},   {kComent, 'C', 60, 0},
        {kProcesada, 'L', 1, 0}, {kError, 'L', 1, 0},
    };
}

QDate ParseCleanDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts[0].trimmed().toInt(&okDay);
    const int month = parts[1].trimmed().toInt(&okMonth);
    const QString yearText = parts[2].trimmed();
    int year = yearText.toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return {};
    // Two-digit years pivot at 70: "05" gives 2005 and "85" gives 1985; a year written with three
    // digits, or with five or more, is refused.
    if (yearText.size() <= 2)
        year += year < 70 ? 2000 : 1900;
    else if (yearText.size() != 4)
        return {};
    // QDate refuses a day or month out of range, such as 31/02, so the check turns such a date
    // into a null one.
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

QString FormatCleanDate(const QDate& date)
{
    return platform::IniValue::DateText(date);
}

} // namespace mxtraza
