#pragma once

#include "kit/ui/AttributedString.h"
#include "kit/ui/Font.h"
#include "kit/ui/View.h"

#include <optional>
#include <string>

class QTextDocument;

namespace kit {

enum class TextAlignment { Natural, Left, Center, Right, Justified };

// Read-only text, drawn centred vertically in its bounds as on the phone platform.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    ~Label() override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // Attributed text replaces the plain text (and the reverse); its runs override font and colour.
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(const AttributedString& text);

    Font font() const { return font_; }
    void setFont(const Font& font);
    // Unset means the palette's text colour (light or dark appearance).
    std::optional<Color> textColor() const { return textColor_; }
    void setTextColor(std::optional<Color> color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // 0 means as many lines as the text needs.
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    void setMinimumScaleFactor(double factor);

    // The scale applied to the fonts at the current width (1 unless shrinking to fit). The text is
    // drawn at exactly this scale, not at a font size rounded to a whole pixel, so a text shrunk to
    // fit fits.
    double currentFontScale() const;
    // Whether one-line text is cut with "…" at the current width: it is wider than the bounds even
    // at the current scale (too wide at the minimum scale, or not shrinking at all).
    bool isTruncated() const;

    Size sizeThatFits(Size size) const override;

protected:
    void draw(QPainter& painter) override;

private:
    void changed();
    std::unique_ptr<QTextDocument> makeDocument(double width) const;
    Size lineExtent() const;
    // The text's width on one line at the full font size.
    double idealWidth() const;

    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_;
    std::optional<Color> textColor_;
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    // The plain text's width and height on one line, kept until the text or the font changes:
    // rows measure their labels several times per layout, and shaping the text is the cost.
    mutable std::optional<Size> lineExtent_;
};

} // namespace kit
