/*
 * Keeps one tag's B-tree in (key, record number) order over a PageStore. Descend walks from the
 * root to the leaf where a pair belongs and notes each page and entry index. Insert and Remove
 * change a copy of that leaf and hand it to Settle, which writes it and carries splits, emptied
 * pages and changed last keys up the noted path. Build makes a whole tree from sorted entries: it
 * fills leaves as far as they fit, then stacks interior levels until one page is left.
 */
#include "tables/CdxTree.h"

#include <algorithm>

namespace tables::cdx {

namespace {

// The entry a parent holds for node: its last key and record number, with its offset as the child.
// The node must not be empty.
Entry Summary(const Node& node)
{
    return Entry{node.entries.back().key, node.entries.back().recno, node.offset};
}

} // namespace

std::vector<Tree::Step> Tree::Descend(const QByteArray& key, uint32_t recno)
{
    std::vector<Step> path;
    uint32_t at = root_;
    for (;;) {
        // Loops are caught against the pages on this path and the depth is capped, so a damaged
        // tree throws instead of being walked forever.
        for (const Step& s : path)
            if (s.offset == at)
                throw Damage(QStringLiteral("the B-tree loops back to page %1").arg(at));
        if (path.size() >= size_t(kMaxDepth))
            throw Damage(QStringLiteral("the B-tree is deeper than %1 levels").arg(kMaxDepth));
        const Node& node = store_.ReadNode(at, format_);
        const auto& entries = node.entries;
        // The first entry not below (key, recno); in an interior page, the last entry if none.
        const auto below = [&key, recno](const Entry& e, int) { return Compare(key, recno, e) > 0; };
        // Interior entries hold their child's last key, so the first entry not below the target
        // names the only child that can hold it. In a leaf, the same position is where the pair is
        // or would go, possibly past the end.
        const auto pos = size_t(std::lower_bound(entries.begin(), entries.end(), 0, below) - entries.begin());
        if (node.Leaf()) {
            path.push_back({at, pos});
            return path;
        }
        if (entries.empty())
            throw Damage(QStringLiteral("interior page %1 is empty").arg(at));
        // A target above every key takes the last child, so pairs past the tree's end go to the
        // rightmost leaf.
        const size_t i = std::min(pos, entries.size() - 1);
        path.push_back({at, i});
        at = entries[i].child;
    }
}

void Tree::Insert(const QByteArray& key, uint32_t recno)
{
    auto path = Descend(key, recno);
    const size_t index = path.back().index;
    Node leaf = store_.ReadNode(path.back().offset, format_);
    auto& entries = leaf.entries;
    // A pair already held is left alone, so inserting it twice changes nothing.
    if (index < entries.size() && Compare(key, recno, entries[index]) == 0)
        return;
    entries.insert(entries.begin() + qsizetype(index), Entry{key, recno, 0});
    Settle(path, std::move(leaf), true);
}

void Tree::Remove(const QByteArray& key, uint32_t recno)
{
    auto path = Descend(key, recno);
    const size_t index = path.back().index;
    Node leaf = store_.ReadNode(path.back().offset, format_);
    auto& entries = leaf.entries;
    if (index >= entries.size() || Compare(key, recno, entries[index]) != 0)
        throw Damage(QStringLiteral("it holds no key for record %1").arg(recno));
    entries.erase(entries.begin() + qsizetype(index));
    Settle(path, std::move(leaf), false);
}

std::optional<Entry> Tree::Find(const QByteArray& key)
{
    // Record number 0 sorts at or before every entry with the same key, so the walk stops on that
    // key's first entry.
    const auto path = Descend(key, 0);
    const Node& leaf = store_.ReadNode(path.back().offset, format_);
    const size_t index = path.back().index;
    if (index < leaf.entries.size() && leaf.entries[index].key == key)
        return leaf.entries[index];
    return std::nullopt;
}

std::vector<Entry> Tree::All()
{
    std::vector<uint32_t> seen;
    std::vector<Entry> out;
    // seen holds every page visited, so a page reached twice by any route is damage, not only a
    // loop back to an ancestor.
    Collect(root_, 0, seen, out);
    return out;
}

void Tree::Collect(uint32_t offset, int depth, std::vector<uint32_t>& seen, std::vector<Entry>& out)
{
    if (depth >= kMaxDepth)
        throw Damage(QStringLiteral("the B-tree is deeper than %1 levels").arg(kMaxDepth));
    if (std::find(seen.begin(), seen.end(), offset) != seen.end())
        throw Damage(QStringLiteral("the B-tree loops back to page %1").arg(offset));
    seen.push_back(offset);
    const Node node = store_.ReadNode(offset, format_); // a copy: the store is read again below
    if (node.Leaf()) {
        out.insert(out.end(), node.entries.begin(), node.entries.end());
        return;
    }
    for (const Entry& e : node.entries)
        Collect(e.child, depth + 1, seen, out);
}

void Tree::SetSibling(uint32_t page, bool leftLink, uint32_t value)
{
    Node node = store_.ReadNode(page, format_);
    (leftLink ? node.left : node.right) = value;
    store_.WriteNode(std::move(node), format_);
}

std::optional<Node> Tree::SplitIfFull(Node& node, size_t inserted, bool isRoot)
{
    auto& entries = node.entries;
    const size_t size = entries.size();
    // Keys added at the right end of the tree fill the old page and start a new one.
    const bool atRightEnd = node.right == kNone && inserted + 1 == size;
    size_t split = 0;
    if (node.Leaf()) {
        if (LeafFits(entries, 0, size, format_))
            return std::nullopt;
        // Moving only the new last entry leaves the old page full, so rows added in key order fill
        // their pages rather than leaving each one half empty.
        if (atRightEnd && LeafFits(entries, 0, size - 1, format_)) {
            split = size - 1;
        } else {
            // Otherwise the split starts mid-way and moves left until the left part fits, then
            // right until the right part does; compressed sizes depend on neighbouring keys, so
            // halves by count need not fit.
            split = size / 2;
            while (split > 1 && !LeafFits(entries, 0, split, format_))
                --split;
            while (split + 1 < size && !LeafFits(entries, split, size, format_))
                ++split;
        }
    } else {
        // Interior entries are all one size, so a count decides whether the page splits.
        if (size <= size_t(InteriorCapacity(format_.length)))
            return std::nullopt;
        split = atRightEnd ? size - 1 : size / 2;
    }
    Node right;
    right.offset = store_.Allocate();
    right.attributes = node.Leaf() ? kLeafBit : 0;
    // The new page takes the upper entries and sits between node and node's old right neighbour,
    // whose left link is pointed at it.
    right.entries.assign(entries.begin() + qsizetype(split), entries.end());
    entries.resize(split);
    right.left = node.offset;
    right.right = node.right;
    if (node.right != kNone)
        SetSibling(node.right, true, right.offset);
    node.right = right.offset;
    if (isRoot)
        node.attributes &= ~kRootBit;
    return right;
}

void Tree::Settle(std::vector<Step>& path, Node node, bool inserted)
{
    for (size_t depth = path.size() - 1;; --depth) {
        const bool isRoot = depth == 0;
        if (node.entries.empty()) {
            if (isRoot) { // an empty tree is one empty leaf
                node.attributes = uint16_t(node.attributes | kRootBit | kLeafBit);
                node.left = node.right = kNone;
                store_.WriteNode(std::move(node), format_);
                return;
            }
            // The page is left out of the tree (and of the file's use until a pack rewrites it).
            if (node.left != kNone)
                SetSibling(node.left, false, node.right);
            if (node.right != kNone)
                SetSibling(node.right, true, node.left);
            // The parent loses this page's entry and is settled next; since it lost an entry, it
            // cannot need a split.
            const Step& up = path[depth - 1];
            Node parent = store_.ReadNode(up.offset, format_);
            parent.entries.erase(parent.entries.begin() + qsizetype(up.index));
            node = std::move(parent);
            inserted = false;
            continue;
        }
        std::optional<Node> right = inserted ? SplitIfFull(node, path[depth].index, isRoot) : std::nullopt;
        const Entry last = Summary(node);
        const std::optional<Entry> rightLast = right ? std::optional<Entry>(Summary(*right)) : std::nullopt;
        store_.WriteNode(std::move(node), format_);
        if (right)
            store_.WriteNode(std::move(*right), format_);
        if (isRoot) {
            if (right) {
                Node root;
                root.offset = store_.Allocate();
                root.attributes = kRootBit;
                root.entries = {last, *rightLast};
                root_ = root.offset;
                store_.WriteNode(std::move(root), format_);
            }
            return;
        }
        Step& up = path[depth - 1];
        const Node& stored = store_.ReadNode(up.offset, format_);
        const Entry& mine = stored.entries[up.index];
        // When the parent's entry already holds this page's last key and nothing split, no page
        // above changes and the walk stops.
        const bool summaryChanged = mine.key != last.key || mine.recno != last.recno;
        if (!summaryChanged && !right)
            return;
        Node parent = stored; // copied only when it changes
        if (summaryChanged)
            parent.entries[up.index] = last;
        if (right) {
            // The right half's summary goes just after the left half's, and the step index moves
            // onto it so that the parent's split check sees where the new entry is. Splitting a
            // parent's last child leaves the index on the parent's last entry, so a rightmost
            // parent splits at its right end too.
            parent.entries.insert(parent.entries.begin() + qsizetype(up.index) + 1, *rightLast);
            up.index += 1;
        }
        node = std::move(parent);
        inserted = right.has_value();
    }
}

uint32_t Tree::Build(PageStore& store, const KeyFormat& format, const std::vector<Entry>& sorted)
{
    std::vector<Entry> level; // the last key of each page of the level just written
    LeafSizer sizer(format);
    size_t i = 0;
    uint32_t current = store.Allocate();
    const uint32_t firstLeaf = current;
    uint32_t previous = kNone;
    do {
        Node node;
        node.offset = current;
        node.left = previous;
        node.attributes = kLeafBit;
        sizer.Reset();
        // Each leaf takes entries until the next one would not fit. The first is always taken, so
        // only empty input leaves a leaf empty.
        while (i < sorted.size()) {
            const Entry* last = node.entries.empty() ? nullptr : &node.entries.back();
            if (last && !sizer.Fits(sorted[i], last))
                break;
            sizer.Add(sorted[i], last);
            node.entries.push_back(sorted[i]);
            ++i;
        }
        const bool more = i < sorted.size();
        // The next page is allocated before this one is written, so its right link is set in the
        // same write.
        node.right = more ? store.Allocate() : kNone;
        // A first leaf with nothing after it is the only leaf and becomes the root; empty input
        // gives one empty root leaf.
        if (!more && level.empty())
            node.attributes |= kRootBit;
        if (!node.entries.empty())
            level.push_back(Summary(node));
        store.WriteNode(node, format);
        previous = current;
        current = node.right;
    } while (i < sorted.size());
    if (level.size() <= 1)
        return firstLeaf;
    const size_t capacity = size_t(InteriorCapacity(format.length));
    while (level.size() > 1) {
        std::vector<Entry> up;
        size_t j = 0;
        current = store.Allocate();
        previous = kNone;
        while (j < level.size()) {
            Node node;
            node.offset = current;
            node.left = previous;
            // Interior pages are filled to capacity and the last page of a level takes the rest:
            // 60 summaries at capacity 27 give pages of 27, 27 and 6.
            const size_t take = std::min(capacity, level.size() - j);
            node.entries.assign(level.begin() + qsizetype(j), level.begin() + qsizetype(j + take));
            j += take;
            const bool more = j < level.size();
            node.right = more ? store.Allocate() : kNone;
            node.attributes = (!more && up.empty()) ? kRootBit : 0;
            up.push_back(Summary(node));
            store.WriteNode(node, format);
            previous = current;
            current = node.right;
        }
        level = std::move(up);
    }
    // The last level holds one summary, whose child is the root page.
    return level.front().child;
}

} // namespace tables::cdx
