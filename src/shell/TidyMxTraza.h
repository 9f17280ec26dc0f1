#pragma once
// The start-up tidy of the back-office dispensation table MXTRAZA.
#include "tables/Table.h"

#include <QString>
#include <functional>

namespace shell {

struct TidyHooks {
    // Waits the given milliseconds while window messages are processed. Default: a local event loop
    // (a plain sleep without an application object).
    std::function<void(int milliseconds)> wait;
    // Stores [User] Clean. Called once at the end of every tidy with today's date text.
    std::function<void(const QString& clean)> writeClean;
    // Options of the exclusive open (file I/O seam for tests).
    tables::TableOptions tableOptions;
};

// The start-up tidy: exclusive open of the table at `path`; a pack when today (platform::Clock)
// is later than `storedClean` + 7 days (or `storedClean` is no date); every visible row with
// PROCESADA true and ERROR false marked deleted, FLAG false on every visible row. On any failure
// the table is closed, 3 seconds are waited, and the steps run once more, a second failure being
// dropped without a message. Finally writeClean(today). Never throws.
void TidyMxTraza(const QString& path, const QString& storedClean, const TidyHooks& hooks = {});

} // namespace shell
