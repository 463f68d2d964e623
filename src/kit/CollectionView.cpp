// CollectionView: the flow layout, visible cells with reuse, and selection.
#include "kit/CollectionView.h"

#include <algorithm>
#include <limits>
#include <set>

#include "kit/ListCells.h"

namespace korvanta::kit {

// Lays items out in wrapping lines and keeps cells for the ones in view. reloadData() reads the
// counts from the data source, computeLayout() turns them into frames_ and the content size, and
// updateVisibleCells() matches visible_ to those frames, so the three must run in that order. A
// later layout pass repeats the last two with the stored counts, and a new offset repeats only the
// last. Taps and selection from code share selection_, but only taps pass callbacks that reach the
// delegate.
CollectionView::CollectionView() : CollectionView(Rect()) {}

CollectionView::CollectionView(Rect frame) : ScrollView(frame) {}

void CollectionView::registerCell(const std::string& reuseIdentifier,
                                  std::function<std::shared_ptr<CollectionViewCell>()> factory) {
    pool_.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier) {
    return pool_.dequeue(reuseIdentifier);
}

// Counts placed frames, not counts_, so the answer is as of the last layout; an unknown section
// has 0 items.
int CollectionView::numberOfItems(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int>(frames_[static_cast<size_t>(section)].size());
}

Rect CollectionView::frameForItem(IndexPath indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= numberOfItems(indexPath.section)) return Rect();
    return frames_[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
}

void CollectionView::computeLayout() {
    // Laid out in "line" coordinates (u along a line, v across lines), then turned for the direction.
    bool vertical = direction_ == ScrollDirection::vertical;
    double extent = vertical ? bounds().width() : bounds().height();
    // Without an extent nothing wraps: each section becomes one endless line, and maxU supplies
    // the content size below.
    double limit = extent > 0 ? extent : std::numeric_limits<double>::infinity();
    auto d = delegate();
    // All sections exist before the delegate is asked, but during the loop numberOfItems() counts
    // only the items placed so far.
    frames_.assign(counts_.size(), {});
    double v = 0, maxU = 0;
    for (size_t s = 0; s < counts_.size(); ++s) {
        int section = static_cast<int>(s);
        EdgeInsets in = (d ? d->insetForSection(*this, section) : std::nullopt).value_or(sectionInset_);
        double lineGap =
            (d ? d->minimumLineSpacingForSection(*this, section) : std::nullopt).value_or(lineSpacing_);
        double itemGap = (d ? d->minimumInteritemSpacingForSection(*this, section) : std::nullopt)
                             .value_or(interitemSpacing_);
        double uStart = vertical ? in.left : in.top, uEnd = vertical ? in.right : in.bottom;
        double vStart = vertical ? in.top : in.left, vEnd = vertical ? in.bottom : in.right;
        v += vStart;
        double u = uStart, lineDepth = 0;
        bool lineEmpty = true;
        for (int i = 0; i < counts_[s]; ++i) {
            Size size =
                (d ? d->sizeForItemAt(*this, IndexPath{section, i}) : std::nullopt).value_or(itemSize_);
            double along = vertical ? size.width : size.height, across = vertical ? size.height : size.width;
            // With a width of 320, no insets, items 100 wide and gaps of 10, items start at 0, 110
            // and 220; the third ends exactly at 320 and fits, the fourth would end at 430 and
            // wraps. The small tolerance keeps rounding from wrapping an exact fit. The first item
            // of a line is placed even when it is too long, so no empty line arises.
            if (!lineEmpty && u + along > limit - uEnd + 1e-9) {
                v += lineDepth + lineGap;
                u = uStart;
                lineDepth = 0;
            }
            frames_[s].push_back(vertical ? Rect(u, v, size.width, size.height)
                                          : Rect(v, u, size.width, size.height));
            u += along + itemGap;
            // u already includes the gap after this item, which is taken off again before the end
            // inset is added.
            maxU = std::max(maxU, u - itemGap + uEnd);
            lineDepth = std::max(lineDepth, across);
            lineEmpty = false;
        }
        // The last line adds its depth without a line gap; an empty section adds only its insets.
        if (!lineEmpty) v += lineDepth;
        v += vEnd;
    }
    double uSize = extent > 0 ? extent : maxU;
    setContentSize(vertical ? Size{uSize, v} : Size{v, uSize});
}

void CollectionView::reloadData() {
    // Holds the view alive while outside callbacks run; the view must already be owned by a
    // shared_ptr.
    auto keep = shared_from_this();
    for (auto& [ip, cell] : visible_) ListCells::release(cell, pool_);
    visible_.clear();
    selection_.clear();
    // Set before the data source is called, so a layout or tap it causes does not start another
    // reload.
    loaded_ = true;
    counts_.clear();
    auto ds = dataSource();
    int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) counts_.push_back(std::max(0, ds->numberOfItemsInSection(*this, s)));
    computeLayout();
    updateVisibleCells();
}

void CollectionView::updateVisibleCells() {
    // Building or laying out cells can change the offset and lead back here; updating_ makes such
    // a nested call return at once.
    if (!loaded_ || updating_) return;
    updating_ = true;
    auto keep = shared_from_this();
    Rect b = bounds();
    bool unsized = b.width() <= 0 || b.height() <= 0;
    Rect window(contentOffset().x, contentOffset().y, b.width(), b.height());
    auto meets = [&](const Rect& r) {
        // The comparisons are strict, so an item that merely touches the window's edge gets no
        // cell.
        return unsized || (r.minX() < window.maxX() && r.maxX() > window.minX() && r.minY() < window.maxY() &&
                           r.maxY() > window.minY());
    };
    std::set<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s)
        for (int i = 0; i < numberOfItems(s); ++i)
            if (meets(frameForItem(IndexPath{s, i}))) wanted.insert(IndexPath{s, i});

    auto ds = dataSource();
    auto added = ListCells::reconcile(
        *this, visible_, wanted, pool_, selection_.current(), nullptr,
        [&](const IndexPath& ip) { return ds ? ds->cellForItemAt(*this, ip) : nullptr; },
        [](const IndexPath&, const std::shared_ptr<CollectionViewCell>&) {});
    // Cells that stayed visible get their frame again too, since a new layout may have moved them.
    for (const auto& [ip, cell] : visible_) {
        cell->setFrame(frameForItem(ip));
        cell->layoutIfNeeded();
    }
    // Cleared before the delegate is told, so it may scroll or reload; each cell is therefore
    // looked up again and skipped if it has gone.
    updating_ = false;
    if (auto d = delegate())
        for (const auto& ip : added)
            if (auto it = visible_.find(ip); it != visible_.end()) d->willDisplayCell(*this, *it->second, ip);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (const auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    for (const auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

bool CollectionView::selectItem(IndexPath indexPath) {
    if (!receivesTouches() || !allowsSelection_) return false;
    auto keep = shared_from_this();
    // A tap before the first layout loads the data first, otherwise there would be no items to
    // check against.
    if (!loaded_) reloadData();
    if (indexPath.section < 0 || indexPath.row < 0 || indexPath.row >= numberOfItems(indexPath.section))
        return false;
    if (!cellForItem(indexPath)) scrollRectToVisible(frameForItem(indexPath), false);
    // Each callback looks the delegate up when it runs, so a change made during the deselection is
    // respected.
    selection_.tap(
        indexPath, markCell(),
        [this](IndexPath previous) {
            if (auto d = delegate()) d->didDeselectItemAt(*this, previous);
        },
        [this](IndexPath chosen) {
            if (auto d = delegate()) d->didSelectItemAt(*this, chosen);
        });
    return true;
}

void CollectionView::markItemSelected(std::optional<IndexPath> indexPath) {
    selection_.mark(indexPath, markCell());
}

void CollectionView::deselectItem(IndexPath indexPath) { selection_.deselect(indexPath, markCell()); }

void CollectionView::setContentOffset(Point offset, bool animated) {
    // The base class must store the offset first, because the visible window is computed from it.
    ScrollView::setContentOffset(offset, animated);
    updateVisibleCells();
}

// The first pass loads the data, which includes layout and cells; later passes place the items
// again because the bounds or layout settings may have changed.
void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (!loaded_) {
        reloadData();
        return;
    }
    computeLayout();
    updateVisibleCells();
}

}  // namespace korvanta::kit
