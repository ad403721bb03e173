/*
 * Draws one image into the view's bounds, placed by the content mode and tinted when it is a
 * template.
 */
#include "kit/ui/ImageView.h"

#include <QPainter>

namespace kit {

ImageView::ImageView() : View(Rect{}) {}

ImageView::ImageView(const Rect& frame) : View(frame) {}

ImageView::ImageView(std::shared_ptr<Image> image) : View(Rect{}), image_(std::move(image)) {
    // Only this constructor sizes the view to its image; setImage() leaves the frame as it is.
    if (image_)
        setFrame({0, 0, image_->size().width, image_->size().height});
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}

// The offered size is ignored: the answer is the image's natural size, or zero without an image.
Size ImageView::sizeThatFits(Size) const {
    return image_ ? image_->size() : Size{};
}

void ImageView::draw(QPainter& painter) {
    if (!image_)
        return;
    const Rect b = bounds();
    const Size n = image_->size();
    QRectF target(0, 0, b.width(), b.height());
    if (contentMode_ != ContentMode::ScaleToFill && n.width > 0 && n.height > 0) {
        // Center keeps this scale of 1.
        double scale = 1;
        // For a 40x20 image in 100x100 bounds, fit scales by 2.5 to 100x50 at y 25, and fill by 5
        // to 200x100 at x -50.
        if (contentMode_ == ContentMode::ScaleAspectFit)
            scale = std::min(b.width() / n.width, b.height() / n.height);
        else if (contentMode_ == ContentMode::ScaleAspectFill)
            scale = std::max(b.width() / n.width, b.height() / n.height);
        const double w = n.width * scale, h = n.height * scale;
        target = QRectF((b.width() - w) / 2, (b.height() - h) / 2, w, h);
    }
    painter.save();
    // Fill and Center can reach past the bounds, so the excess is cut off here.
    painter.setClipRect(QRectF(0, 0, b.width(), b.height()));
    image_->draw(painter, target,
                 image_->drawsAsTemplate(false) ? std::optional<Color>(tintColor()) : std::nullopt);
    painter.restore();
}

} // namespace kit
