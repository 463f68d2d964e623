// TableView: rows in sections, built from a data source through reusable cells, laid out top to
// bottom, and selected by a finger's tap.
//
// Cells are built only on reloadData() (or at the first layout, when nothing was loaded yet) and
// only for visible rows: those inside the table's bounds at the current offset, or every row while
// the table has no height yet. Visible cells are the table's subviews, in row order.
//
// Threading: main queue only; data-source and delegate calls run inside reloadData(), layout,
// scrolling and selectRow(). Ownership: data source and delegate are weak.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/CellReusePool.h"
#include "kit/IndexPath.h"
#include "kit/ListSelection.h"
#include "kit/ScrollView.h"
#include "kit/TableViewCell.h"

namespace korvanta::kit {

class TableView;

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView& /*table*/) { return 1; }
    virtual int numberOfRowsInSection(TableView& table, int section) = 0;
    // Normally a dequeued cell; null shows an empty plain cell.
    virtual std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath indexPath) = 0;
};

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    // None: the table's rowHeight. TableView::automaticDimension: the cell's own height.
    virtual std::optional<double> heightForRowAt(TableView& /*table*/, IndexPath /*indexPath*/) {
        return std::nullopt;
    }
    virtual void willDisplayCell(TableView& /*table*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) {}
    virtual void didSelectRowAt(TableView& /*table*/, IndexPath /*indexPath*/) {}
    virtual void didDeselectRowAt(TableView& /*table*/, IndexPath /*indexPath*/) {}
};

class TableView : public ScrollView {
  public:
    // As a row height: the cell's own height (a fixed height constraint on it, else what its content
    // view's constraints span around a part of known height, else its frame).
    static constexpr double automaticDimension = -1;
    enum class SeparatorStyle { none, singleLine };

    TableView();
    explicit TableView(Rect frame);
    std::string kindName() const override { return "TableView"; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // A new data source is asked at the next layout (or reloadData()).
    void setDataSource(std::weak_ptr<TableViewDataSource> source) {
        dataSource_ = std::move(source);
        loaded_ = false;
    }
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- Cells ---
    void registerCell(const std::string& reuseIdentifier,
                      std::function<std::shared_ptr<TableViewCell>()> factory);
    template <typename CellType>
    void registerCellClass(const std::string& reuseIdentifier) {
        registerCell(reuseIdentifier, [] { return std::make_shared<CellType>(); });
    }
    // A cell waiting for reuse or a new one from the factory; null for an unregistered identifier.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);
    // The same, as the registered type; null when the cell is of another type.
    template <typename CellType>
    std::shared_ptr<CellType> dequeueReusableCell(const std::string& reuseIdentifier) {
        return std::dynamic_pointer_cast<CellType>(dequeueReusableCell(reuseIdentifier));
    }

    // Asks the data source again for everything, rebuilds the visible cells and clears the selection.
    void reloadData();
    bool hasLoadedData() const { return loaded_; }
    // endUpdates() asks the row heights again and moves the visible rows, keeping their cells; an
    // automatic row without a cell keeps the height it was last shown at, and the offset stays
    // within the content.
    void beginUpdates() {}
    void endUpdates();

    // The height the rows take with the header and footer: the content height once loaded, before
    // that the delegate's row heights (an automatic row counted as at a reload), asking for no cell.
    // A table fitted to its rows can be given its height before its first layout.
    double heightOfRows();

    // As of the last reload.
    int numberOfSections() const { return static_cast<int>(rowHeights_.size()); }
    int numberOfRows(int section) const;
    Rect rectForRow(IndexPath indexPath) const;
    // The cell shown for a row; null when the row is not visible.
    std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;

    // --- Selection ---
    // A finger's tap on a row: scrolls it into view, deselects the previous row, selects this one
    // and tells the delegate. Nothing happens (false) when the table takes no touches, selection is
    // off, or there is no such row.
    bool selectRow(IndexPath indexPath);
    bool selectRow(int section, int row) { return selectRow(IndexPath{section, row}); }
    // From code: the delegate is not told.
    void markRowSelected(std::optional<IndexPath> indexPath);
    void deselectRow(IndexPath indexPath, bool animated = false);
    const std::optional<IndexPath>& indexPathForSelectedRow() const { return selection_.current(); }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    // --- Look ---
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    const std::optional<Color>& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<Color> color) { separatorColor_ = color; }
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style) { separatorStyle_ = style; }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets insets) { separatorInset_ = insets; }
    // Above the first and below the last row; their frame heights count in the content height.
    const std::shared_ptr<View>& tableHeaderView() const { return headerView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return footerView_; }
    void setTableFooterView(std::shared_ptr<View> view);

    void setContentOffset(Point offset, bool animated = false) override;
    void layoutSubviews() override;

  private:
    // The delegate's height for the row, else rowHeight(); may be automaticDimension.
    double askedRowHeight(IndexPath indexPath);
    double heightForRow(IndexPath indexPath, const TableViewCell* cell);
    double cellHeight(const TableViewCell& cell) const;
    void recomputeGeometry();
    void updateVisibleCells();
    std::pair<double, double> visibleRange() const;
    double rowY(IndexPath indexPath) const;
    void placeCell(const std::shared_ptr<TableViewCell>& cell, IndexPath indexPath);

    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    CellReusePool<TableViewCell> pool_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::vector<std::vector<double>> rowHeights_;
    std::set<IndexPath> automaticRows_;
    ListSelection selection_;
    // Marks the visible cell at an index path as selected or not; rows out of sight have no cell.
    auto markCell() {
        return [this](IndexPath indexPath, bool selected) {
            if (auto cell = cellForRow(indexPath)) cell->setSelected(selected);
        };
    }
    bool loaded_ = false;
    bool updating_ = false;
    bool allowsSelection_ = true;
    double rowHeight_ = 44;
    std::optional<Color> separatorColor_;
    SeparatorStyle separatorStyle_ = SeparatorStyle::singleLine;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    std::shared_ptr<View> headerView_;
    std::shared_ptr<View> footerView_;
};

}  // namespace korvanta::kit
