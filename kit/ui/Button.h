#pragma once

#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kit {

// A push button: background image, image and title per control state, drawn over the background.
// Custom buttons draw their images as they are; system buttons tint their title and template images.
class Button : public Control {
public:
    enum class ButtonType { Custom, System };

    explicit Button(ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> make(ButtonType type = ButtonType::Custom) {
        return std::make_shared<Button>(type);
    }

    void setTitle(const std::string& title, unsigned state = Normal);
    std::string titleForState(unsigned state) const;
    void setImage(std::shared_ptr<Image> image, unsigned state = Normal);
    void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = Normal);
    std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
    void setTitleFont(const Font& font);

    // What the button shows now, for its current state (falling back to the normal state).
    std::string currentTitle() const { return titleForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    void setSelected(bool selected) override;
    Size sizeThatFits(Size size) const override;

    // A click with the mouse, the keyboard (Space) or a test.
    void performClick();

protected:
    void draw(QPainter& painter) override;

private:
    std::shared_ptr<Image> imageForState(unsigned state) const;
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }

    template <class T> static T lookup(const std::map<unsigned, T>& m, unsigned state);

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, std::optional<Color>> titleColors_;
    std::map<unsigned, std::shared_ptr<Image>> images_;
    std::map<unsigned, std::shared_ptr<Image>> backgrounds_;
    Font font_ = Font::systemFont(15);
};

} // namespace kit
