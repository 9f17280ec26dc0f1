/*
 * Keeps, per trimmed destination GLN, GTIN and serial, the ascending positions of pending
 * transactions in the store's list. A one-package look-up then reads a single map entry instead of
 * scanning every transaction.
 */
#include "simulator/SimulatorPending.h"

#include "simulator/SimulatorInternal.h"

#include <algorithm>

namespace tracesim::detail {

PendingIndex::Key PendingIndex::MakeKey(const std::string& glnDestino, const std::string& gtin, const std::string& serie)
{
    return {Trim(glnDestino), Trim(gtin), Trim(serie)};
}

void PendingIndex::Add(const std::string& glnDestino, const std::string& gtin, const std::string& serie, size_t position)
{
    std::vector<size_t>& list = positions_[MakeKey(glnDestino, gtin, serie)];
    // upper_bound keeps each list ascending even if positions arrive out of order, and an equal
    // position is kept as a further entry.
    list.insert(std::upper_bound(list.begin(), list.end(), position), position);
}

void PendingIndex::Remove(const std::string& glnDestino, const std::string& gtin, const std::string& serie,
                          size_t position)
{
    auto found = positions_.find(MakeKey(glnDestino, gtin, serie));
    if (found == positions_.end())
        return;
    // Removes every copy of that position, and an emptied key is dropped so the map holds only
    // keys with positions.
    std::erase(found->second, position);
    if (found->second.empty())
        positions_.erase(found);
}

const std::vector<size_t>& PendingIndex::Find(const std::string& glnDestino, const std::string& gtin,
                                              const std::string& serie) const
{
    static const std::vector<size_t> none;
    auto found = positions_.find(MakeKey(glnDestino, gtin, serie));
    return found == positions_.end() ? none : found->second;
}

} // namespace tracesim::detail
