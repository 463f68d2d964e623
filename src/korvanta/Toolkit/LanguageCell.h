// LanguageCell: one row of the language picker: the language's name and a tick for the chosen one.
#pragma once

#include <memory>
#include <string>

#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/TableViewCell.h"
#include "korvanta/Toolkit/LanguageCode.h"

namespace korvanta {

class LanguageCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifierName = "LanguageCell";

    LanguageCell();

    // Outlets; the cell builds and owns these views in its content view.
    std::weak_ptr<kit::Label> languageNameLbl;
    std::weak_ptr<kit::ImageView> selectionImageV;
    std::weak_ptr<kit::View> bottomBorder;

    // Shows `name`, and the tick and the brand colour when `code` is `selectedCode`.
    virtual void configure(const std::string& name, LanguageCode code, const std::string& selectedCode);

  private:
    void buildViews();
    bool built_ = false;
};

}  // namespace korvanta
