// CollectionView: items in sections, built from a data source through reusable cells and placed by
// a flow layout (lines of items that wrap at the view's edge), selected by a finger's tap.
//
// As with tables, cells are built on reloadData() (or at the first layout) and only for visible
// items: those that meet the view's bounds at the current offset, or every item while the view has
// no size yet. Visible cells are the view's subviews, in item order.
//
// Threading: main queue only. Ownership: data source and delegate are weak.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/CellReusePool.h"
#include "kit/CollectionViewCell.h"
#include "kit/IndexPath.h"
#include "kit/ListSelection.h"
#include "kit/ScrollView.h"

namespace korvanta::kit {

class CollectionView;

class CollectionViewDataSource {
  public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView& /*collection*/) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& collection, int section) = 0;
    // Normally a dequeued cell; null shows an empty plain cell.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& collection,
                                                              IndexPath indexPath) = 0;
};

// Selection and the flow layout's per-item answers; none means the collection's own setting.
class CollectionViewDelegate {
  public:
    virtual ~CollectionViewDelegate() = default;
    virtual void didSelectItemAt(CollectionView& /*collection*/, IndexPath /*indexPath*/) {}
    virtual void didDeselectItemAt(CollectionView& /*collection*/, IndexPath /*indexPath*/) {}
    virtual void willDisplayCell(CollectionView& /*collection*/, CollectionViewCell& /*cell*/,
                                 IndexPath /*indexPath*/) {}
    virtual std::optional<Size> sizeForItemAt(CollectionView& /*collection*/, IndexPath /*indexPath*/) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSection(CollectionView& /*collection*/,
                                                               int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSection(CollectionView& /*collection*/,
                                                                    int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView& /*collection*/, int /*section*/) {
        return std::nullopt;
    }
};

class CollectionView : public ScrollView {
  public:
    // vertical: items fill rows left to right and rows stack downwards; horizontal: items fill
    // columns top to bottom and columns stack rightwards.
    enum class ScrollDirection { vertical, horizontal };

    CollectionView();
    explicit CollectionView(Rect frame);
    std::string kindName() const override { return "CollectionView"; }

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    // A new data source is asked at the next layout (or reloadData()).
    void setDataSource(std::weak_ptr<CollectionViewDataSource> source) {
        dataSource_ = std::move(source);
        loaded_ = false;
    }
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- Cells ---
    void registerCell(const std::string& reuseIdentifier,
                      std::function<std::shared_ptr<CollectionViewCell>()> factory);
    template <typename CellType>
    void registerCellClass(const std::string& reuseIdentifier) {
        registerCell(reuseIdentifier, [] { return std::make_shared<CellType>(); });
    }
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier);
    template <typename CellType>
    std::shared_ptr<CellType> dequeueReusableCell(const std::string& reuseIdentifier) {
        return std::dynamic_pointer_cast<CellType>(dequeueReusableCell(reuseIdentifier));
    }

    void reloadData();
    bool hasLoadedData() const { return loaded_; }
    int numberOfSections() const { return static_cast<int>(frames_.size()); }
    int numberOfItems(int section) const;
    // The item's frame in content coordinates, as of the last layout.
    Rect frameForItem(IndexPath indexPath) const;
    std::shared_ptr<CollectionViewCell> cellForItem(IndexPath indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;

    // --- Selection (one item at a time) ---
    // A finger's tap on an item: scrolls it into view, deselects the previous item, selects this one
    // and tells the delegate. False when the view takes no touches, selection is off or no such item.
    bool selectItem(IndexPath indexPath);
    bool selectItem(int section, int item) { return selectItem(IndexPath{section, item}); }
    // From code: the delegate is not told.
    void markItemSelected(std::optional<IndexPath> indexPath);
    void deselectItem(IndexPath indexPath);
    const std::optional<IndexPath>& indexPathForSelectedItem() const { return selection_.current(); }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    // --- Flow layout ---
    ScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(ScrollDirection d) { direction_ = d; }
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size) { itemSize_ = size; }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing) { lineSpacing_ = spacing; }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { interitemSpacing_ = spacing; }
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(EdgeInsets insets) { sectionInset_ = insets; }

    void setContentOffset(Point offset, bool animated = false) override;
    void layoutSubviews() override;

  private:
    void computeLayout();
    void updateVisibleCells();

    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    CellReusePool<CollectionViewCell> pool_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::vector<int> counts_;
    std::vector<std::vector<Rect>> frames_;
    ListSelection selection_;
    // Marks the visible cell at an index path as selected or not; rows out of sight have no cell.
    auto markCell() {
        return [this](IndexPath indexPath, bool selected) {
            if (auto cell = cellForItem(indexPath)) cell->setSelected(selected);
        };
    }
    bool loaded_ = false;
    bool updating_ = false;
    bool allowsSelection_ = true;
    ScrollDirection direction_ = ScrollDirection::vertical;
    Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    EdgeInsets sectionInset_;
};

}  // namespace korvanta::kit
