// TableViewCell: one row of a table: a content view for the row's own views, an optional text label,
// an accessory, and selection state.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/IndexPath.h"
#include "kit/Label.h"
#include "kit/View.h"

namespace korvanta::kit {

class TableViewCell : public View {
  public:
    enum class AccessoryType { none, disclosureIndicator, checkmark, detailButton };
    enum class SelectionStyle { none, standard, gray, blue };

    TableViewCell();
    std::string kindName() const override { return "TableViewCell"; }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    // Called when the cell is taken from the reuse pool, before the data source configures it again.
    virtual void prepareForReuse() {}

    // The row's own views go here; it fills the cell. (It joins the cell's subviews on first use
    // after construction, once the cell is owned by a shared_ptr.)
    const std::shared_ptr<View>& contentView();
    // Made on first use, inside the content view.
    std::shared_ptr<Label> textLabel();
    const std::shared_ptr<Label>& textLabelIfMade() const { return textLabel_; }

    AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(AccessoryType type) { accessoryType_ = type; }
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets insets) { separatorInset_ = insets; }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Where the table shows the cell now; none while it waits for reuse.
    const std::optional<IndexPath>& indexPath() const { return indexPath_; }

    // The content view fills the cell; the text label fills the content view inside its margins.
    void layoutSubviews() override;
    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    friend class TableView;
    friend struct ListCells;
    void attachContentView();
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<View> accessoryView_;
    AccessoryType accessoryType_ = AccessoryType::none;
    SelectionStyle selectionStyle_ = SelectionStyle::standard;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    bool selected_ = false;
    bool highlighted_ = false;
    std::optional<IndexPath> indexPath_;
};

}  // namespace korvanta::kit
