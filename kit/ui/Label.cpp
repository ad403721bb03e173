/*
 * Measures and draws text that is either plain or styled by attribute runs. Plain text goes
 * straight through font metrics and the painter; attributed text goes through a text document
 * built anew for each measurement or drawing. Changes of text, font or line count pass through
 * changed(), which drops the cached measurement and announces a new size, while the remaining
 * setters only ask for a repaint. Shrinking to fit is worked out from the current frame while
 * drawing and does not enter sizeThatFits().
 */
#include "kit/ui/Label.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <cmath>

namespace kit {

namespace {
// Serves as "no limit" where a layout call needs a finite width or height.
constexpr double kUnbounded = 1e6;
// A text shrunk to the bounds' width fits it, whatever the rounding of the division.
constexpr double kFitTolerance = 0.01;

Qt::Alignment toQt(TextAlignment a) {
    switch (a) {
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Right:
        return Qt::AlignRight;
    case TextAlignment::Justified:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}
} // namespace

Label::Label() : Label(Rect{}) {}

Label::Label(const Rect& frame) : View(frame) {}

Label::~Label() = default;

void Label::changed() {
    // The cached extent depends on the text and the font, so it must go before anything measures
    // again.
    lineExtent_.reset();
    // Each change of the description is an accessibility event, which makes the widget's
    // accessible interface: font and line changes leave the text, and so the description, alone.
    const QString description = QString::fromStdString(text_);
    if (widget()->accessibleDescription() != description)
        widget()->setAccessibleDescription(description);
    widget()->updateGeometry();
    setNeedsDisplay();
}

void Label::setText(const std::string& text) {
    text_ = text;
    // Drops the earlier runs; otherwise measuring and drawing would still take the attributed
    // path.
    attributed_.reset();
    changed();
}

void Label::setAttributedText(const AttributedString& text) {
    attributed_ = text;
    // The plain copy is kept in step because the empty checks, the accessible description and the
    // document's content all read text_.
    text_ = text.string();
    changed();
}

void Label::setFont(const Font& font) {
    font_ = font;
    changed();
}

void Label::setTextColor(std::optional<Color> color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // Zero means any number of lines, and negative counts become zero.
    numberOfLines_ = std::max(0, lines);
    changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor) {
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

// Lays the label's font and colour over the whole text, then merges each run on top, so a run that
// sets only a colour keeps the label's font.
std::unique_ptr<QTextDocument> Label::makeDocument(double width) const {
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setDefaultFont(font_.toQFont());
    QTextOption option(toQt(alignment_));
    option.setWrapMode(numberOfLines_ == 1 ? QTextOption::NoWrap : QTextOption::WordWrap);
    doc->setDefaultTextOption(option);

    const QString all = QString::fromStdString(text_);
    QTextCursor cursor(doc.get());
    QTextCharFormat base;
    base.setFont(doc->defaultFont());
    // Without an explicit colour the palette is asked on each build, so the text follows the
    // widget's palette.
    const QColor color =
        textColor_ ? textColor_->toQColor() : widget()->palette().color(QPalette::WindowText);
    base.setForeground(color);
    cursor.insertText(all, base);
    if (attributed_) {
        for (const auto& run : attributed_->runs()) {
            QTextCursor c(doc.get());
            // Both ends are held within the text: in 10 characters, a run at 8 with length 5
            // covers 8 to 10. Moving the second end with KeepAnchor selects the range that the
            // format is merged into.
            c.setPosition(std::clamp(run.location, 0, int(all.size())));
            c.setPosition(std::clamp(run.location + run.length, 0, int(all.size())), QTextCursor::KeepAnchor);
            QTextCharFormat f;
            if (run.attributes.font)
                f.setFont(run.attributes.font->toQFont());
            if (run.attributes.foregroundColor)
                f.setForeground(run.attributes.foregroundColor->toQColor());
            c.mergeCharFormat(f);
        }
    }
    // A width of -1 leaves a single line unconstrained, so idealWidth() reports its natural width.
    doc->setTextWidth(numberOfLines_ == 1 ? -1 : width);
    return doc;
}

// Measured on first use after a change and then reused. It knows only the label's own font, which
// is why idealWidth() builds a document for attributed text.
Size Label::lineExtent() const {
    if (!lineExtent_) {
        const QFontMetricsF fm(font_.toQFont());
        lineExtent_ = Size{fm.horizontalAdvance(QString::fromStdString(text_)), fm.height()};
    }
    return *lineExtent_;
}

double Label::idealWidth() const {
    return attributed_ ? makeDocument(kUnbounded)->idealWidth() : lineExtent().width;
}

// Text 100 wide in a frame of 80 gives 0.8; with a minimum factor of 0.9 it gives 0.9 and the text
// still overflows. Text that fits is never enlarged, and a minimum of 0 is replaced by 0.01 to
// keep the scale positive for the division in draw().
double Label::currentFontScale() const {
    if (!adjustsFontSize_ || text_.empty() || frame().width() <= 0)
        return 1;
    const double ideal = idealWidth();
    if (ideal <= frame().width())
        return 1;
    return std::max(minimumScaleFactor_ > 0 ? minimumScaleFactor_ : 0.01, frame().width() / ideal);
}

bool Label::isTruncated() const {
    if (numberOfLines_ != 1 || text_.empty())
        return false;
    // Tests what is left after shrinking: 100 at a scale of 0.9 is 90, too wide for 80, whereas at
    // 0.8 it is 80 and passes within the tolerance.
    return idealWidth() * currentFontScale() > frame().width() + kFitTolerance;
}

Size Label::sizeThatFits(Size size) const {
    // A width of zero or less asks for the size without a limit.
    const double width = size.width > 0 ? size.width : kUnbounded;
    if (text_.empty())
        return {0, 0};
    if (!attributed_) {
        // Plain text measures without a text document (rows measure many labels while scrolling).
        if (numberOfLines_ == 1) {
            const Size line = lineExtent();
            // Rounding up keeps a fraction of a pixel from cutting the text: 52.3 becomes 53.
            return {std::ceil(std::min(line.width, width)), std::ceil(line.height)};
        }
        const QFontMetricsF fm(font_.toQFont());
        const QString text = QString::fromStdString(text_);
        QRectF r =
            fm.boundingRect(QRectF(0, 0, width, kUnbounded), int(Qt::TextWordWrap | toQt(alignment_)), text);
        double height = r.height();
        // Caps the height at whole lines: a spacing of 20 and 3 lines allow at most 60. With zero
        // lines the full height stands.
        if (numberOfLines_ > 1)
            height = std::min(height, fm.lineSpacing() * numberOfLines_);
        return {std::ceil(std::min(r.width(), width)), std::ceil(height)};
    }
    auto doc = makeDocument(width);
    double height = doc->size().height();
    if (numberOfLines_ > 1) {
        // Keep at most that many lines.
        const double lineHeight = QFontMetricsF(font_.toQFont()).lineSpacing();
        height = std::min(height, lineHeight * numberOfLines_);
    }
    if (text_.empty())
        height = 0;
    return {std::ceil(std::min(doc->idealWidth(), width)), std::ceil(height)};
}

void Label::draw(QPainter& painter) {
    if (text_.empty())
        return;
    const Rect b = bounds();
    // Shrinking scales the drawing rather than the font, whose size would be rounded to a whole
    // pixel: the text then takes exactly the width it was shrunk to.
    const double scale = currentFontScale();
    // The layout area is in unscaled units: bounds 80 wide at scale 0.8 give 100, which the
    // painter's scaling brings back to 80.
    const double width = b.width() / scale, height = b.height() / scale;
    painter.save();
    if (!attributed_) {
        const QFont font = font_.toQFont();
        painter.setFont(font);
        painter.setPen(textColor_ ? textColor_->toQColor() : widget()->palette().color(QPalette::WindowText));
        painter.scale(scale, scale);
        int flags = int(toQt(alignment_)) | Qt::AlignVCenter;
        if (numberOfLines_ != 1)
            flags |= Qt::TextWordWrap;
        QString text = QString::fromStdString(text_);
        // The ellipsis appears only where shrinking was off or stopped at its minimum, and is
        // fitted to the unscaled width because the painter is already scaled.
        if (isTruncated())
            text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
        painter.drawText(QRectF(0, 0, width, height), flags, text);
        painter.restore();
        return;
    }
    auto doc = makeDocument(width);
    if (numberOfLines_ == 1) {
        // One line keeps its alignment within the bounds even without a text width.
        doc->setTextWidth(std::max(width, doc->idealWidth()));
    }
    const double h = doc->size().height();
    // Set before the translation and scaling, so the clip is in the view's own coordinates.
    painter.setClipRect(QRectF(0, 0, b.width(), b.height()));
    // Centres the text vertically: 20 high in bounds of 50 starts at 15. Text taller than the
    // bounds starts at the top and loses its lower part to the clip.
    painter.translate(0, std::max(0.0, (b.height() - h * scale) / 2));
    painter.scale(scale, scale);
    QAbstractTextDocumentLayout::PaintContext context;
    doc->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace kit
