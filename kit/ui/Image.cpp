/*
 * Loads named pictures from the app's resources and rasterises them at the pixel size of whatever
 * they are drawn on. named() finds the file and keeps the loaded image for later calls; draw()
 * works out the pixel density from the painter and hands over to render(), which reuses or makes a
 * canvas. Icons reach the same path through an engine that calls draw(). Copies of an image,
 * including those with another rendering mode, share one Source and with it the cached canvases.
 */
#include "kit/ui/Image.h"

#include "kit/foundation/Bundle.h"

#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <tuple>

namespace kit {

struct Image::Source {
    // Recent renderings by pixel size, pixel ratio and tint: rows repaint the same icons on every scroll.
    using Key = std::tuple<int, int, int, QRgb, bool>;
    // Mutable because render() reaches the source through a pointer to const; nothing else in it
    // changes after loading.
    mutable std::map<Key, QImage> rendered;
    // Set for SVG files only; otherwise null, and the bitmaps below are used.
    std::unique_ptr<QSvgRenderer> svg;
    // Bitmaps by scale (1, 2, 3); the best one is chosen for the target's pixel density.
    std::map<int, QImage> bitmaps;
    Size size;
};

namespace {

// Returns null when Qt cannot read the file, which lets named() try the next extension.
std::shared_ptr<const Image::Source> loadSource(const QString& path) {
    auto source = std::make_shared<Image::Source>();
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        source->svg = std::make_unique<QSvgRenderer>(path);
        if (!source->svg->isValid())
            return nullptr;
        const QSizeF s = source->svg->viewBoxF().size();
        source->size = {s.width(), s.height()};
        return source;
    }
    QImage base(path);
    if (base.isNull())
        return nullptr;
    // The plain file is scale 1, and its pixel size serves as the size in points: beside a
    // 24-pixel base, a 48-pixel @2x variant still shows at 24 points.
    source->bitmaps[1] = base;
    source->size = {double(base.width()), double(base.height())};
    const QString stem = path.left(path.size() - 4);
    for (int scale : {2, 3}) {
        QImage variant(stem + QStringLiteral("@%1x.png").arg(scale));
        if (!variant.isNull())
            source->bitmaps[scale] = variant;
    }
    return source;
}

// Draws the image anew for each size Qt requests. It holds its own Image, so an icon does not
// depend on the lifetime of the one it was made from.
class ImageIconEngine : public QIconEngine {
public:
    ImageIconEngine(Image image, std::optional<Color> tint) : image_(std::move(image)), tint_(tint) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        image_.draw(*painter, fitted(rect), tint_);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The canvas has size times scale pixels, yet with the ratio set before painting starts,
        // the painter works in logical units: 24 at scale 2 is a 48-pixel canvas painted as a
        // 24-unit rectangle. draw() reads the same ratio to choose its resolution.
        QImage canvas(size * scale, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        canvas.setDevicePixelRatio(scale);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        painter.end();
        return QPixmap::fromImage(canvas);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return fitted(QRect({}, size)).size().toSize();
    }

    QIconEngine* clone() const override { return new ImageIconEngine(image_, tint_); }

private:
    // Centres the largest rectangle of the image's proportions: 40x20 in 24x24 scales by 0.6 to
    // 24x12, placed 6 down. An image without a natural size takes the whole rectangle, which
    // avoids dividing by zero.
    QRectF fitted(const QRect& rect) const {
        const Size natural = image_.size();
        if (natural.width <= 0 || natural.height <= 0)
            return rect;
        const double scale = std::min(rect.width() / natural.width, rect.height() / natural.height);
        const double w = natural.width * scale, h = natural.height * scale;
        return QRectF(rect.x() + (rect.width() - w) / 2, rect.y() + (rect.height() - h) / 2, w, h);
    }

    Image image_;
    std::optional<Color> tint_;
};

} // namespace

Image::Image(std::shared_ptr<const Source> source, std::string name, RenderingMode mode)
    : source_(std::move(source)), name_(std::move(name)), mode_(mode) {}

std::shared_ptr<Image> Image::named(const std::string& name) {
    // Cached images stay alive until the program ends. A failed lookup is not recorded, so the
    // next call checks the disk again.
    static std::map<std::string, std::shared_ptr<Image>> cache;
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    const std::string dir = Bundle::main().resourcePath() + "/images/";
    std::shared_ptr<Image> image;
    // An SVG wins over a PNG of the same name; if the SVG exists but cannot be read, the PNG is
    // still tried.
    for (const char* ext : {".svg", ".png"}) {
        const QString path = QString::fromStdString(dir + name + ext);
        if (!QFileInfo::exists(path))
            continue;
        if (auto source = loadSource(path)) {
            image = std::make_shared<Image>(source, name, RenderingMode::Automatic);
            break;
        }
    }
    if (image)
        cache[name] = image;
    return image;
}

Size Image::size() const {
    return source_->size;
}

std::shared_ptr<Image> Image::withRenderingMode(RenderingMode mode) const {
    return std::make_shared<Image>(source_, name_, mode);
}

bool Image::drawsAsTemplate(bool templateByDefault) const {
    return mode_ == RenderingMode::AlwaysTemplate || (mode_ == RenderingMode::Automatic && templateByDefault);
}

QImage Image::render(Size points, double dpr, std::optional<Color> tint) const {
    // Rounds up so the canvas covers the target, with at least one pixel each way: 10.2 points at
    // ratio 1.5 need 15.3 pixels and get 16.
    const QSize pixels(std::max(1, int(std::ceil(points.width * dpr))),
                       std::max(1, int(std::ceil(points.height * dpr))));
    // The ratio enters in hundredths, 1.25 as 125, to compare as an integer. The final bool
    // separates a fully transparent black tint, whose value is also 0, from no tint.
    const Source::Key key{pixels.width(), pixels.height(), int(std::lround(dpr * 100)),
                          tint ? tint->toQColor().rgba() : 0, bool(tint)};
    if (auto it = source_->rendered.find(key); it != source_->rendered.end())
        return it->second;
    // Bounds the memory by emptying the whole cache when a new rendering would exceed 16 entries.
    if (source_->rendered.size() >= 16)
        source_->rendered.clear();
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF all(0, 0, pixels.width(), pixels.height());
        if (source_->svg) {
            source_->svg->render(&painter, all);
        } else if (!source_->bitmaps.empty()) {
            // The smallest variant that is at least as dense as the target, else the densest.
            const QImage* best = &source_->bitmaps.rbegin()->second;
            // The map runs in ascending scale: with all three variants, a ratio of 1.5 takes the
            // 2x one, and at 4 none qualifies, so the 3x one set above stays.
            for (auto& [scale, bitmap] : source_->bitmaps)
                if (scale >= dpr) {
                    best = &bitmap;
                    break;
                }
            painter.drawImage(all, *best);
        }
        if (tint) {
            // SourceIn keeps the coverage already painted and replaces its colour, which turns the
            // picture into a mask for the tint.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(all, tint->toQColor());
        }
    }
    // Set after painting, because `all` is in pixels and the painter would otherwise scale it by
    // the ratio.
    canvas.setDevicePixelRatio(dpr);
    source_->rendered.emplace(key, canvas);
    return canvas;
}

void Image::draw(QPainter& painter, const QRectF& target, std::optional<Color> tint) const {
    if (target.isEmpty())
        return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Includes the painter's own zoom: ratio 2 under a 1.5 times scale renders at 3. The absolute
    // value covers mirrored painters, and the floor keeps the scale above zero.
    const double scale = dpr * std::max(std::abs(painter.transform().m11()), 0.0001);
    painter.drawImage(target, render({target.width(), target.height()}, scale, tint));
}

QIcon Image::toIcon(std::optional<Color> tint) const {
    // The QIcon takes ownership of the engine.
    return QIcon(new ImageIconEngine(*this, tint));
}

} // namespace kit
