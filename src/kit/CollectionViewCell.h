// CollectionViewCell: one item of a collection: a content view for its views, and selection state.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/IndexPath.h"
#include "kit/View.h"

namespace korvanta::kit {

class CollectionViewCell : public View {
  public:
    CollectionViewCell();
    std::string kindName() const override { return "CollectionViewCell"; }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    virtual void prepareForReuse() {}

    // The item's own views go here; it fills the cell (attached on first use after construction).
    const std::shared_ptr<View>& contentView();

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    const std::optional<IndexPath>& indexPath() const { return indexPath_; }

    void layoutSubviews() override;
    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    friend class CollectionView;
    friend struct ListCells;
    void attachContentView();
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
    std::optional<IndexPath> indexPath_;
};

}  // namespace korvanta::kit
