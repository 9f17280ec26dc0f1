#pragma once
// The B-tree of one tag of a compound index (internal to the engine): keys kept in (key, record
// number) order, every interior entry holding the last key of its child, sibling links kept on every
// level. Pages come from a PageStore, which buffers what is written until its owner writes it out.
#include "tables/CdxPage.h"

#include <functional>
#include <optional>

namespace tables::cdx {

// Pages as decoded nodes: a store may keep them decoded and encode them only when it writes them out.
class PageStore {
public:
    virtual ~PageStore() = default;
    // Throws Damage when the page is outside the file or does not decode. The node stays valid until
    // the next call to the store.
    virtual const Node& ReadNode(uint32_t offset, const KeyFormat& format) = 0;
    virtual void WriteNode(Node node, const KeyFormat& format) = 0;
    virtual uint32_t Allocate() = 0; // a new page at the end of the file
};

inline constexpr int kMaxDepth = 32;

class Tree {
public:
    Tree(PageStore& store, const KeyFormat& format, uint32_t& root) : store_(store), format_(format), root_(root) {}

    void Insert(const QByteArray& key, uint32_t recno);
    // Throws Damage when the tree holds no such entry.
    void Remove(const QByteArray& key, uint32_t recno);
    // The first entry whose key is `key`.
    std::optional<Entry> Find(const QByteArray& key);
    // Every leaf entry in order (for the small tag directory).
    std::vector<Entry> All();

    // Writes a new tree holding `sorted` (in order) into freshly allocated pages; returns its root.
    static uint32_t Build(PageStore& store, const KeyFormat& format, const std::vector<Entry>& sorted);

private:
    // A page on the way down; pages are copied from the store only when they change.
    struct Step {
        uint32_t offset = 0;
        size_t index = 0; // interior: the entry followed; leaf: where the change was made
    };
    std::vector<Step> Descend(const QByteArray& key, uint32_t recno);
    // Writes `leaf`, the changed last page of the path, splitting or unlinking it, and carries the
    // change upward.
    void Settle(std::vector<Step>& path, Node leaf, bool inserted);
    std::optional<Node> SplitIfFull(Node& node, size_t inserted, bool isRoot);
    void SetSibling(uint32_t page, bool leftLink, uint32_t value);
    void Collect(uint32_t offset, int depth, std::vector<uint32_t>& seen, std::vector<Entry>& out);

    PageStore& store_;
    KeyFormat format_;
    uint32_t& root_;
};

} // namespace tables::cdx
