#pragma once

#include "kit/foundation/Geometry.h"
#include "kit/ui/Color.h"

#include <memory>
#include <optional>
#include <string>

class QIcon;
class QImage;
class QPainter;
class QRectF;

namespace kit {

// A picture from the app's resources (resources/images/<name>.svg, or .png with optional @2x/@3x
// variants). SVG images are drawn at the target's device pixel ratio, so they stay crisp on
// high-DPI screens. A template image is drawn as a mask filled with the tint colour.
class Image {
public:
    enum class RenderingMode { Automatic, AlwaysTemplate };

    // The named image, or null when no such file exists. Loaded images are shared.
    static std::shared_ptr<Image> named(const std::string& name);

    const std::string& name() const { return name_; }
    // The natural size in points.
    Size size() const;
    RenderingMode renderingMode() const { return mode_; }
    std::shared_ptr<Image> withRenderingMode(RenderingMode mode) const;
    // Whether it draws as a template where Automatic means `templateByDefault` (bars: yes, image views: no).
    bool drawsAsTemplate(bool templateByDefault) const;

    // Draws into the rectangle; a template image is filled with the tint.
    void draw(QPainter& painter, const QRectF& target, std::optional<Color> tint = std::nullopt) const;
    // Renders at a pixel size (for icons); dpr is stored on the result.
    QImage render(Size points, double devicePixelRatio, std::optional<Color> tint = std::nullopt) const;
    // An icon that redraws from the source at whatever size and pixel ratio Qt asks for.
    QIcon toIcon(std::optional<Color> tint) const;

    struct Source;
    Image(std::shared_ptr<const Source> source, std::string name, RenderingMode mode);

private:
    std::shared_ptr<const Source> source_;
    std::string name_;
    RenderingMode mode_;
};

} // namespace kit
