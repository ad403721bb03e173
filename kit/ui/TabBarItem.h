/*
 * Holds the title, images and tag of a tab, and passes changes on to the bar that shows it. The
 * setters assign through changed_, whose handler the bar installs; the images and that hookup are
 * private, open to TabBar as a friend.
 */
#pragma once

#include "kit/ui/ChangeNotifier.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {

class Image;

// One tab of a tab bar, told apart by its tag.
class TabBarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, std::shared_ptr<Image> image, int tag)
        : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { changed_.assign(title_, title); }
    void setSelectedImage(std::shared_ptr<Image> image) { changed_.assign(selectedImage_, std::move(image)); }
    int tag() const { return tag_; }

private:
    std::shared_ptr<Image> image() const { return image_; }
    // Without a selected image the plain one serves for both states, and the bar tells them apart
    // by colour.
    std::shared_ptr<Image> selectedImage() const { return selectedImage_ ? selectedImage_ : image_; }

    // The bar showing the item redraws on changes.
    void setChangeHandler(std::function<void()> handler) { changed_.setHandler(std::move(handler)); }
    friend class TabBar;

    std::string title_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> selectedImage_;
    int tag_ = 0;
    ChangeNotifier changed_;
};

} // namespace kit
