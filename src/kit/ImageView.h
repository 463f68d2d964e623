// ImageView: shows an image, drawn in its own colours or, for template images, in the tint colour.
#pragma once

#include <optional>

#include "kit/Image.h"
#include "kit/View.h"

namespace korvanta::kit {

class ImageView : public View {
  public:
    ImageView();
    explicit ImageView(Rect frame);
    explicit ImageView(std::optional<Image> image);
    std::string kindName() const override { return "ImageView"; }

    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image) { image_ = std::move(image); }
    // Whether the image is drawn as a shape in the tint colour.
    bool drawsTemplate() const { return image_ && image_->renderingMode() == RenderingMode::alwaysTemplate; }

    Size intrinsicContentSize() const override;
    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    std::optional<Image> image_;
};

}  // namespace korvanta::kit
