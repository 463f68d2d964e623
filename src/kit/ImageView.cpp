// ImageView: state and size.
#include "kit/ImageView.h"

namespace korvanta::kit {

// Holds an optional image and derives its size from it; the constructors all end in the Rect one,
// which turns user interaction off.
ImageView::ImageView() : ImageView(Rect()) {}

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::optional<Image> image) : ImageView(Rect()) {
    image_ = std::move(image);
    if (image_) {
        Size s = image_->size();
        setFrame(Rect(0, 0, s.width, s.height));
    }
}

Size ImageView::intrinsicContentSize() const {
    // A system symbol has no pixels, so it gives no intrinsic size, just like a missing image.
    if (!image_ || !image_->hasPixels()) return Size{noIntrinsicMetric, noIntrinsicMetric};
    return image_->size();
}

void ImageView::describeAttributes(std::vector<std::string>& out) const {
    if (image_) out.push_back("image=" + image_->snapshotName());
    if (drawsTemplate()) out.push_back("template");
    View::describeAttributes(out);
}

}  // namespace korvanta::kit
