/*
 * Gives the place and the field layout of MXTRAZA, reads and writes the stored clean date, and
 * runs the start-up tidy. TidyMxTraza parses the stored date and calls GuardedTidy, which runs
 * TidyOnce and turns any exception into a logged warning and false. After one failure it waits
 * three seconds and tries once more, then stores today's date through the hook.
 */
#include "shell/MxTraza.h"

#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/Wait.h"

#include <QtGlobal>
#include <memory>

namespace shell {
namespace {

constexpr int kRetryWaitMs = 3000;
constexpr int kDaysBeforePack = 7;

// A missing field throws before any row is touched, so a table with another layout aborts the tidy
// without changes.
int FieldOf(const tables::Table& table, const char* name)
{
    const int index = table.FieldIndex(name);
    if (index < 0)
        throw tables::TableError(tables::TableError::Kind::Usage,
                                 QStringLiteral("%1 has no field %2").arg(table.Path(), QLatin1String(name)));
    return index;
}

// One pass of the tidy; throws on any failure, the table being closed by its owner.
void TidyOnce(const QString& path, const QDate& clean, const tables::TableOptions& options)
{
    // Hiding deleted rows keeps rows deleted earlier out of both the row loop and the visit done
    // while packing.
    tables::TableOptions exclusive = options;
    exclusive.hideDeleted = true;
    auto table = tables::Table::Open(path, tables::OpenMode::Exclusive, exclusive);
    const QDate today = platform::Clock::Today();
    const int procesada = FieldOf(*table, mxtraza::kProcesada);
    const int error = FieldOf(*table, mxtraza::kError);
    const int flag = FieldOf(*table, mxtraza::kFlag);
    const auto visit = [=](tables::Table& row) {
        if (row.Get(procesada).toBool() && !row.Get(error).toBool()) {
            row.Lock();
            row.Delete();
        }
        row.Put(flag, false);
    };
    // With the stored day D, a tidy on D+7 only visits rows; from D+8 on, or with no stored date,
    // it packs.
    if (!clean.isValid() || today > clean.addDays(kDaysBeforePack)) {
        table->Pack(visit); // the pack and the visit of every kept row in one pass
    } else {
        for (table->GoTop(); !table->Eof(); table->Skip())
            visit(*table);
    }
    // Releases the row locks that visit took before the table is closed.
    table->UnlockAll();
    table->Close();
}

bool GuardedTidy(const QString& path, const QDate& clean, const tables::TableOptions& options)
{
    try {
        TidyOnce(path, clean, options);
        return true;
    } catch (const std::exception& e) {
        qWarning("Tidy of %s: %s", qPrintable(path), e.what());
    } catch (...) {
        qWarning("Tidy of %s failed", qPrintable(path));
    }
    return false;
}

} // namespace

QString MxTrazaPath(const QString& driveRoot)
{
    QString root = driveRoot;
    // Trailing slashes are dropped, so "X:/" and "X:" both give "X:/meldorix/mxtraza".
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QStringLiteral("/meldorix/mxtraza");
}

std::vector<tables::FieldDef> MxTrazaFields()
{
    using namespace mxtraza;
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
    // Two-digit years below 70 go to the 2000s: "24" gives 2024 and "85" gives 1985; a three-digit
    // year gives a null date, as does an impossible day such as 31/2.
    if (yearText.size() <= 2)
        year += year < 70 ? 2000 : 1900;
    else if (yearText.size() != 4)
        return {};
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

QString FormatCleanDate(const QDate& date)
{
    return platform::IniValue::DateText(date);
}

void TidyMxTraza(const QString& path, const QString& storedClean, const TidyHooks& hooks)
{
    const QDate clean = ParseCleanDate(storedClean);
    if (!GuardedTidy(path, clean, hooks.tableOptions)) {
        if (hooks.wait)
            hooks.wait(kRetryWaitMs);
        else
            platform::WaitProcessingMessages(kRetryWaitMs);
        // The result of the second pass is not checked, and the clean date below is written even
        // when both passes fail.
        GuardedTidy(path, clean, hooks.tableOptions);
    }
    if (hooks.writeClean)
        hooks.writeClean(FormatCleanDate(platform::Clock::Today()));
}

} // namespace shell
