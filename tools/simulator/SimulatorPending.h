#pragma once
// The pending receptions of the simulator, kept per destination GLN by GTIN and serial, so that the
// reception look-up of one package finds its transaction without walking every transaction kept.
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tracesim::detail {

class PendingIndex {
public:
    // A pending transaction at `position` of the store's list (values as stored; they are trimmed).
    void Add(const std::string& glnDestino, const std::string& gtin, const std::string& serie, size_t position);
    void Remove(const std::string& glnDestino, const std::string& gtin, const std::string& serie, size_t position);
    // The positions, in the order they were added, of the pending transactions towards `glnDestino`
    // for that GTIN and serial.
    const std::vector<size_t>& Find(const std::string& glnDestino, const std::string& gtin,
                                    const std::string& serie) const;

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    static Key MakeKey(const std::string& glnDestino, const std::string& gtin, const std::string& serie);
    std::map<Key, std::vector<size_t>> positions_;
};

} // namespace tracesim::detail
