/*
 * Runs the start-up tidy of one table and then records today as its clean date. TidyMxTraza parses
 * the stored date and calls GuardedTidy, which turns any exception from TidyOnce into a warning
 * and false. After a failure it waits, using the caller's hook or a message-processing wait, and
 * tries exactly once more. TidyOnce opens the table exclusively, finds three fields by name, and
 * runs one visit over the rows, either inside a pack or in a plain walk. writeClean receives
 * today's date whether or not either attempt succeeded.
 */
#include "shell/TidyMxTraza.h"

#include "mxtraza/MxTraza.h"
#include "platform/Clock.h"
#include "platform/Wait.h"

#include <QtGlobal>

namespace shell {
namespace {

namespace mx = mxtraza;

constexpr int kRetryWaitMs = 3000;
constexpr int kDaysBeforePack = 7;

// A missing field throws a Usage error before any row is touched, so the attempt fails as a whole.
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
    // The caller's options are copied so that forcing hideDeleted does not change them; with it
    // set, rows already deleted are not visited again.
    tables::TableOptions exclusive = options;
    exclusive.hideDeleted = true;
    auto table = tables::Table::Open(path, tables::OpenMode::Exclusive, exclusive);
    const QDate today = platform::Clock::Today();
    const int procesada = FieldOf(*table, mx::kProcesada);
    const int error = FieldOf(*table, mx::kError);
    const int flag = FieldOf(*table, mx::kFlag);
    // Field indexes are captured by value. A processed row without an error is locked and deleted,
    // and every visited row, deleted or not, has FLAG cleared.
    const auto visit = [=](tables::Table& row) {
        if (row.Get(procesada).toBool() && !row.Get(error).toBool()) {
            row.Lock();
            row.Delete();
        }
        row.Put(flag, false);
    };
    // Pack when the date is missing or more than 7 days old. For example, with clean on March 1
    // the limit is March 8: today March 8 walks the rows, and March 9 packs.
    if (!clean.isValid() || today > clean.addDays(kDaysBeforePack)) {
        table->Pack(visit); // the pack and the visit of every kept row in one pass
    } else {
        for (table->GoTop(); !table->Eof(); table->Skip())
            visit(*table);
    }
    // Releases the record locks the visit took before the table is closed.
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

void TidyMxTraza(const QString& path, const QString& storedClean, const TidyHooks& hooks)
{
    const QDate clean = mx::ParseCleanDate(storedClean);
    // The result of the second attempt is ignored; its failure shows only as the warning
    // GuardedTidy logs.
    if (!GuardedTidy(path, clean, hooks.tableOptions)) {
        if (hooks.wait)
            hooks.wait(kRetryWaitMs);
        else
            platform::WaitProcessingMessages(kRetryWaitMs);
        GuardedTidy(path, clean, hooks.tableOptions);
    }
    if (hooks.writeClean)
        hooks.writeClean(mx::FormatCleanDate(platform::Clock::Today()));
}

} // namespace shell
