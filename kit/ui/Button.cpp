/*
 * Paints a push button by hand over a Qt button widget, which supplies the input handling. The
 * widget's signals drive the highlighted state and send TouchUpInside, and its paint hook calls
 * draw(). Titles and images sit in maps keyed by control state; lookup() picks the entry for the
 * current state, and both drawing and measuring go through it. Setters store the value and ask for
 * a repaint.
 */
#include "kit/ui/Button.h"

#include "kit/ui/detail/PaintedButtonWidget.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPalette>

namespace kit {

Button::Button(ButtonType type) : Control(new PaintedButtonWidget), type_(type) {
    auto* w = static_cast<PaintedButtonWidget*>(widget());
    w->setFocusPolicy(Qt::TabFocus);
    // This hook and the handlers below capture this. The connections use the widget as context, so
    // they last as long as the widget does.
    w->paint = [this](QPainter& p) { draw(p); };
    QObject::connect(w, &QAbstractButton::pressed, w, [this] { setHighlighted(true); });
    // Qt emits released() before clicked(), so actions run when the highlight is already off.
    QObject::connect(w, &QAbstractButton::released, w, [this] { setHighlighted(false); });
    // clicked() comes on a release inside the button: touch-up-inside.
    QObject::connect(w, &QAbstractButton::clicked, w, [this] { sendActions(TouchUpInside); });
}

// With entries for Normal and Highlighted only, the state Disabled | Highlighted has no exact
// match, skips Disabled and gives the Highlighted entry. A stored null image or empty title counts
// as found, so it hides the normal one instead of falling back to it.
template <class T> T Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
    // Exact state first, then the single flags in the platform's order of precedence, then normal.
    if (auto it = m.find(state); it != m.end())
        return it->second;
    for (unsigned flag : {unsigned(Disabled), unsigned(Selected), unsigned(Highlighted)})
        if (state & flag)
            if (auto it = m.find(flag); it != m.end())
                return it->second;
    if (auto it = m.find(Normal); it != m.end())
        return it->second;
    return T{};
}

void Button::setTitle(const std::string& title, unsigned state) {
    titles_[state] = title;
    // Only the normal title is copied to the Qt widget; draw() takes the text it paints from
    // titles_.
    if (state == Normal)
        static_cast<QAbstractButton*>(widget())->setText(QString::fromStdString(title));
    widget()->updateGeometry();
    setNeedsDisplay();
}

std::string Button::titleForState(unsigned state) const {
    return lookup(titles_, state);
}

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
    images_[state] = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const {
    return lookup(images_, state);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    backgrounds_[state] = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
    return lookup(backgrounds_, state);
}

void Button::setTitleFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    widget()->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
}

void Button::performClick() {
    // click() goes through the same signals as a real press, so the highlight and the actions
    // follow, and a disabled button does nothing.
    static_cast<QAbstractButton*>(widget())->click();
}

// The content is the image and title side by side, and the background must cover it. A 100 x 30
// background with a 20 x 20 image and a title 94.2 wide and 18 high gives a content of 114.2 x 20,
// so the result is 115 x 30. The proposed size is ignored.
Size Button::sizeThatFits(Size) const {
    double w = 0, h = 0;
    if (auto bg = currentBackgroundImage()) {
        w = bg->size().width;
        h = bg->size().height;
    }
    double cw = 0, ch = 0;
    if (auto img = currentImage()) {
        cw += img->size().width;
        ch = std::max(ch, img->size().height);
    }
    const std::string title = currentTitle();
    if (!title.empty()) {
        QFontMetricsF fm(font_.toQFont());
        cw += fm.horizontalAdvance(QString::fromStdString(title));
        ch = std::max(ch, fm.height());
    }
    return {std::ceil(std::max(w, cw)), std::ceil(std::max(h, ch))};
}

void Button::draw(QPainter& painter) {
    const Rect b = bounds();
    const QRectF all(0, 0, b.width(), b.height());
    const bool dimmed = isHighlighted() || !isEnabled();
    painter.save();
    // Set before anything is drawn, so it dims background, image and title alike. Disabled takes
    // precedence: a button both disabled and highlighted gets 0.35.
    if (dimmed)
        painter.setOpacity(isEnabled() ? 0.6 : 0.35);
    const std::optional<Color> tint =
        type_ == ButtonType::System ? std::optional<Color>(tintColor()) : std::nullopt;
    if (auto bg = currentBackgroundImage())
        bg->draw(painter, all, bg->drawsAsTemplate(false) ? std::optional<Color>(tintColor()) : std::nullopt);

    const std::string title = currentTitle();
    auto img = currentImage();
    const QFont qfont = font_.toQFont();
    const QFontMetricsF fm(qfont);
    const double titleWidth = title.empty() ? 0 : fm.horizontalAdvance(QString::fromStdString(title));
    double imgW = 0, imgH = 0;
    if (img) {
        // The image keeps its natural size unless the button is smaller.
        const double scale = std::min({1.0, img->size().width > 0 ? b.width() / img->size().width : 1.0,
                                       img->size().height > 0 ? b.height() / img->size().height : 1.0});
        imgW = img->size().width * scale;
        imgH = img->size().height * scale;
    }
    // Centres image and title as one block: in a width of 100, a 20 wide image and a 50 wide title
    // start at 15, and the title follows at 35. A block wider than the button gives a negative x
    // and sticks out equally on both sides.
    double x = (b.width() - imgW - titleWidth) / 2;
    if (img) {
        const bool asTemplate = img->drawsAsTemplate(type_ == ButtonType::System);
        img->draw(painter, QRectF(x, (b.height() - imgH) / 2, imgW, imgH),
                  asTemplate ? std::optional<Color>(tintColor()) : std::nullopt);
        x += imgW;
    }
    if (!title.empty()) {
        std::optional<Color> color = lookup(titleColors_, state());
        // A colour for the state comes first, then the tint, which is set only for System buttons,
        // then the widget palette's text colour.
        QColor qcolor = color  ? color->toQColor()
                        : tint ? tint->toQColor()
                               : widget()->palette().color(QPalette::ButtonText);
        painter.setPen(qcolor);
        painter.setFont(qfont);
        painter.drawText(QRectF(x, 0, titleWidth + 1, b.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromStdString(title));
    }
    // Undoes the opacity, pen and font, so the caller gets its painter back as it was.
    painter.restore();
}

} // namespace kit
