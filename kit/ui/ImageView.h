#pragma once

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

#include <memory>

namespace kit {

// Shows one image; template images take the view's tint colour.
class ImageView : public View {
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(std::shared_ptr<Image> image);

    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);

    Size sizeThatFits(Size size) const override;

protected:
    void draw(QPainter& painter) override;

private:
    std::shared_ptr<Image> image_;
    // Icons are drawn whole by default, whatever the frame's proportions.
    ContentMode contentMode_ = ContentMode::ScaleAspectFit;
};

} // namespace kit
