// TableView: row geometry, visible cells with reuse, and selection.
#include "kit/TableView.h"

#include <algorithm>
#include <limits>

#include "kit/ListCells.h"

namespace korvanta::kit {

namespace {

// An automatic row's height until its cell exists.
constexpr double kEstimatedRowHeight = 44;

}  // namespace

TableView::TableView() : TableView(Rect()) {}

TableView::TableView(Rect frame) : ScrollView(frame) {}

void TableView::registerCell(const std::string& reuseIdentifier,
                             std::function<std::shared_ptr<TableViewCell>()> factory) {
    pool_.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    return pool_.dequeue(reuseIdentifier);
}

// Any section number may be passed: one out of range has no rows, which rectForRow() and
// selectRow() rely on for their own checks.
int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int>(rowHeights_[static_cast<size_t>(section)].size());
}

double TableView::askedRowHeight(IndexPath indexPath) {
    std::optional<double> asked;
    if (auto d = delegate()) asked = d->heightForRowAt(*this, indexPath);
    return asked.value_or(rowHeight_);
}

// Besides giving the height, this records in automaticRows_ whether the row is automatic at this
// asking, so a row can change kind between updates.
double TableView::heightForRow(IndexPath indexPath, const TableViewCell* cell) {
    double h = askedRowHeight(indexPath);
    // Compared before the clamp, because automaticDimension is itself negative (-1). Another
    // negative height, such as -5, becomes 0.
    if (h != automaticDimension) {
        automaticRows_.erase(indexPath);
        return std::max(0.0, h);
    }
    automaticRows_.insert(indexPath);
    return cell ? cellHeight(*cell) : kEstimatedRowHeight;
}

// The first source that answers wins: a constant height constraint, then the span of the content,
// then the frame.
double TableView::cellHeight(const TableViewCell& cell) const {
    if (auto c = cell.constantConstraint(LayoutAttribute::height)) return c->constant();
    // A row whose content is tied top to bottom around a part of known height takes what it spans.
    // Wrapping text in it is measured at the row's width, which is the table's.
    const double width = bounds().width() > 0 ? bounds().width() : noIntrinsicMetric;
    // A negative span counts as no answer and falls through to the frame height.
    if (const double spanned = cell.contentView_->heightFromContent(width); spanned >= 0) return spanned;
    return cell.frame().height();
}

// Adds up everything above the row: with a header of 50 and rows of 44, row 2 of section 0 starts
// at 50 + 88 = 138. Negative indexes must be ruled out first, as rectForRow() does.
double TableView::rowY(IndexPath indexPath) const {
    double y = headerView_ ? headerView_->frame().height() : 0;
    for (int s = 0; s < indexPath.section && s < numberOfSections(); ++s)
        for (double h : rowHeights_[static_cast<size_t>(s)]) y += h;
    if (indexPath.section < numberOfSections()) {
        const auto& rows = rowHeights_[static_cast<size_t>(indexPath.section)];
        for (int r = 0; r < indexPath.row && r < static_cast<int>(rows.size()); ++r)
            y += rows[static_cast<size_t>(r)];
    }
    return y;
}

Rect TableView::rectForRow(IndexPath indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= numberOfRows(indexPath.section)) return Rect();
    return Rect(0, rowY(indexPath), bounds().width(),
                rowHeights_[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)]);
}

// Must run after every change to rowHeights_, the header or the footer. With a header of 50, three
// rows of 44 and a footer of 20, the footer lands at 182 and the content is 202 high.
void TableView::recomputeGeometry() {
    double width = bounds().width();
    double y = headerView_ ? headerView_->frame().height() : 0;
    if (headerView_) headerView_->setFrame(Rect(0, 0, width, headerView_->frame().height()));
    for (const auto& section : rowHeights_)
        for (double h : section) y += h;
    if (footerView_) {
        footerView_->setFrame(Rect(0, y, width, footerView_->frame().height()));
        y += footerView_->frame().height();
    }
    setContentSize(Size{width, y});
}

std::pair<double, double> TableView::visibleRange() const {
    double height = bounds().height();
    // A table that was never given a height shows every row.
    if (height <= 0)
        return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    return {contentOffset().y, contentOffset().y + height};
}

// The frame is read from rowHeights_, so the row's final height must be stored before this call.
void TableView::placeCell(const std::shared_ptr<TableViewCell>& cell, IndexPath indexPath) {
    cell->setFrame(rectForRow(indexPath));
    cell->layoutIfNeeded();
}

void TableView::reloadData() {
    // Data source and delegate calls may drop the last outside reference to the table; this one
    // keeps it alive until the method returns. It needs a table owned by a shared_ptr.
    auto keep = shared_from_this();
    for (auto& [ip, cell] : visible_) ListCells::release(cell, pool_);
    visible_.clear();
    selection_.clear();
    rowHeights_.clear();
    automaticRows_.clear();
    // Set before the data source is asked, so a layout that happens during those calls does not
    // start a second reload. updateVisibleCells() below also does nothing without it.
    loaded_ = true;
    auto ds = dataSource();
    int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) {
        int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
        std::vector<double> heights;
        heights.reserve(static_cast<size_t>(rows));
        // No cell exists yet, so an automatic row starts at the estimate of 44 until
        // updateVisibleCells() measures it.
        for (int r = 0; r < rows; ++r) heights.push_back(heightForRow(IndexPath{s, r}, nullptr));
        rowHeights_.push_back(std::move(heights));
    }
    recomputeGeometry();
    updateVisibleCells();
}

// Before loading it goes through askedRowHeight(), not heightForRow(), so automaticRows_ stays
// untouched. A header of 50 and three automatic rows give 50 + 3 * 44 = 182.
double TableView::heightOfRows() {
    if (loaded_) return contentSize().height;
    double height =
        (headerView_ ? headerView_->frame().height() : 0) + (footerView_ ? footerView_->frame().height() : 0);
    auto ds = dataSource();
    const int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) {
        const int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
        for (int r = 0; r < rows; ++r) {
            const double h = askedRowHeight(IndexPath{s, r});
            height += h == automaticDimension ? kEstimatedRowHeight : std::max(0.0, h);
        }
    }
    return height;
}

// Walks the rows counted at the last reload; the data source is not asked for new counts, so added
// or removed rows need reloadData().
void TableView::endUpdates() {
    if (!loaded_) return;
    auto keep = shared_from_this();
    for (int s = 0; s < numberOfSections(); ++s)
        for (int r = 0; r < numberOfRows(s); ++r) {
            IndexPath ip{s, r};
            auto it = visible_.find(ip);
            const bool cellless = it == visible_.end();
            // Read before heightForRow(), which updates automaticRows_. A row last shown at 80
            // then keeps 80 while out of sight, whereas one that has just turned from fixed to
            // automatic takes the estimate.
            const bool wasAutomatic = automaticRows_.count(ip) > 0;
            const double asked = heightForRow(ip, cellless ? nullptr : it->second.get());
            // An automatic row out of sight keeps the height its cell had when last shown.
            if (!(cellless && wasAutomatic && automaticRows_.count(ip)))
                rowHeights_[static_cast<size_t>(s)][static_cast<size_t>(r)] = asked;
        }
    // The clamp below reads contentSize(), so the new heights have to be totalled first.
    recomputeGeometry();
    // Rows that shrank may leave the offset past the content's end.
    Point offset = contentOffset();
    const EdgeInsets inset = contentInset();
    if (bounds().height() > 0) {
        const double top = -inset.top;
        // The inner max keeps the upper bound from dropping below the lower one. Without insets,
        // content of 1000 in a height of 400 limits an offset of 700 to 600, and content of 300
        // gives 0.
        offset.y =
            std::clamp(offset.y, top, std::max(top, contentSize().height + inset.bottom - bounds().height()));
    }
    if (offset.y != contentOffset().y) setContentOffset(offset);
    updateVisibleCells();
}

// Brings the cells in line with the current offset and row heights. updating_ turns away nested
// calls, since cell building and geometry changes in here can lead back through setContentOffset()
// or layout.
void TableView::updateVisibleCells() {
    if (!loaded_ || updating_) return;
    updating_ = true;
    auto keep = shared_from_this();
    auto [lo, hi] = visibleRange();
    std::set<IndexPath> wanted;
    double y = headerView_ ? headerView_->frame().height() : 0;
    for (int s = 0; s < numberOfSections(); ++s) {
        for (int r = 0; r < numberOfRows(s); ++r) {
            double h = rowHeights_[static_cast<size_t>(s)][static_cast<size_t>(r)];
            // A row that only touches an edge is left out: with lo at 44, a row from 0 to 44 is
            // not wanted. The extra clause admits a row of height 0 lying exactly at lo, which the
            // strict comparison would drop.
            if (y < hi && (y + h > lo || (h == 0 && y >= lo))) wanted.insert(IndexPath{s, r});
            y += h;
        }
    }
    auto ds = dataSource();
    auto added = ListCells::reconcile(
        *this, visible_, wanted, pool_, selection_.current(), footerView_,
        [&](const IndexPath& ip) { return ds ? ds->cellForRowAt(*this, ip) : nullptr; },
        [&](const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
            if (automaticRows_.count(ip))
                rowHeights_[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)] = cellHeight(*cell);
        });
    // Measuring automatic cells may have changed heights and moved the rows below, so positions
    // are worked out again before any visible cell is placed.
    recomputeGeometry();
    for (const auto& [ip, cell] : visible_) placeCell(cell, ip);
    // Cleared before the delegate is told, so a scroll or reload made from willDisplayCell gets a
    // full update. For the same reason each path is looked up again: an earlier call may have
    // removed its cell.
    updating_ = false;
    if (auto d = delegate())
        for (const auto& ip : added)
            if (auto it = visible_.find(ip); it != visible_.end()) d->willDisplayCell(*this, *it->second, ip);
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (const auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (const auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

// Compares addresses, not contents, so a cell that is not currently shown gives no path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [ip, c] : visible_)
        if (c.get() == &cell) return ip;
    return std::nullopt;
}

bool TableView::selectRow(IndexPath indexPath) {
    if (!receivesTouches() || !allowsSelection_) return false;
    auto keep = shared_from_this();
    // Row counts exist only after a load, so the range check has to come second.
    if (!loaded_) reloadData();
    if (indexPath.section < 0 || indexPath.row < 0 || indexPath.row >= numberOfRows(indexPath.section))
        return false;
    // A person scrolls a row into view before tapping it.
    if (!cellForRow(indexPath)) scrollRectToVisible(rectForRow(indexPath), false);
    // The callbacks look up the weak delegate when they run, so one that has gone away by then is
    // skipped. markCell() acts only on a row that has a cell, hence the scroll before this.
    selection_.tap(
        indexPath, markCell(),
        [this](IndexPath previous) {
            if (auto d = delegate()) d->didDeselectRowAt(*this, previous);
        },
        [this](IndexPath chosen) {
            if (auto d = delegate()) d->didSelectRowAt(*this, chosen);
        });
    return true;
}

// Does not scroll. A row out of sight has no cell to mark yet; updateVisibleCells() passes the
// current selection along when it reconciles cells.
void TableView::markRowSelected(std::optional<IndexPath> indexPath) {
    selection_.mark(indexPath, markCell());
}

void TableView::deselectRow(IndexPath indexPath, bool /*animated*/) {
    selection_.deselect(indexPath, markCell());
}

// Null removes the header. Its height shifts every row, so the geometry is redone before the cells
// are placed again.
void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (headerView_) headerView_->removeFromSuperview();
    headerView_ = std::move(view);
    if (headerView_) insertSubview(headerView_, 0);
    recomputeGeometry();
    updateVisibleCells();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (footerView_) footerView_->removeFromSuperview();
    footerView_ = std::move(view);
    if (footerView_) addSubview(footerView_);
    recomputeGeometry();
    updateVisibleCells();
}

// The base class stores the offset first, because visibleRange() reads it back to choose the rows.
void TableView::setContentOffset(Point offset, bool animated) {
    ScrollView::setContentOffset(offset, animated);
    updateVisibleCells();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Also true after setDataSource(), which clears the flag. reloadData() does the geometry and
    // cells itself, hence the early return.
    if (!loaded_) {
        reloadData();
        return;
    }
    // The bounds may have changed since the last pass, and row widths and the visible range both
    // depend on them.
    recomputeGeometry();
    updateVisibleCells();
}

}  // namespace korvanta::kit
