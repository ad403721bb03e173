/*
 * Turns the text of storyboard attributes into typed values and sets them on a view.
 * applyViewAttributes() looks up each attribute it knows, passes the text to the parser for its
 * type and hands the result to the view's setter. The parsers keep no state between calls. When
 * one gives up on a text, it calls failBadValue(), which throws StoryboardError with the kind of
 * value and the text.
 */
#include "kit/storyboard/detail/StoryboardAttributes.h"

#include "kit/controllers/StoryboardError.h"
#include "kit/storyboard/detail/StoryboardElement.h"
#include "kit/ui/View.h"

#include <cctype>
#include <charconv>
#include <sstream>

namespace kit::storyboard {

// Must not return: it is declared [[noreturn]], and the parsers that end with a call to it have no
// return statement after it.
void failBadValue(const std::string& what, const std::string& text) {
    throw StoryboardError("bad " + what + " '" + text + "'");
}

Color parseColor(const std::string& text) {
    static const Named<Color> plain[] = {
        {"white", Color::white()},         {"black", Color::black()},          {"clear", Color::clear()},
        {"darkGray", Color::darkGray()},   {"lightGray", Color::lightGray()},  {"gray", Color::gray()},
        {"lightText", Color::lightText()}, {"systemBlue", Color::systemBlue()}};
    if (auto colour = lookupName(text, plain))
        return *colour;
    // Takes six or eight hex digits, the last two being alpha: "#80FF0040" gives red 128, green
    // 255, blue 0 and alpha 64 / 255, about 0.25. Text of another length goes on to the named
    // colours.
    if (!text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9)) {
        auto byte = [&](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16); };
        try {
            return Color::fromRGB255(byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) / 255.0 : 1.0);
        } catch (const std::exception&) {
            failBadValue("colour", text);
        }
    }
    if (auto named = Color::named(text))
        return *named;
    failBadValue("colour", text);
}

double parseNumber(const std::string& text) {
    try {
        std::size_t used = 0;
        double value = std::stod(text, &used);
        // stod() stops at the first character it cannot use, so "12px" has used 2 of 4 characters
        // and is refused. Empty or out-of-range text makes stod() throw, and the empty catch leads
        // to the same error.
        if (used == text.size())
            return value;
    } catch (const std::exception&) {
    }
    failBadValue("number", text);
}

bool parseBool(const std::string& text) {
    static constexpr Named<bool> names[] = {{"true", true},   {"YES", true}, {"1", true},
                                            {"false", false}, {"NO", false}, {"0", false}};
    return parseName(text, names, "Boolean");
}

Rect parseRect(const std::string& text) {
    // Read without a stream: every view of every cell made from a prototype has a frame.
    double values[4];
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (double& value : values) {
        // from_chars() does not skip leading space, so this loop has to. With "0 0 320" the fourth
        // pass starts at the end of the text, where from_chars() reports an error and the frame is
        // refused.
        while (at != end && std::isspace(static_cast<unsigned char>(*at)))
            ++at;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc())
            failBadValue("frame", text);
        at = next;
    }
    return {values[0], values[1], values[2], values[3]};
}

unsigned parseAutoresizing(const std::string& text) {
    static constexpr Named<unsigned> names[] = {{"flexibleLeftMargin", View::FlexibleLeftMargin},
                                                {"flexibleWidth", View::FlexibleWidth},
                                                {"flexibleRightMargin", View::FlexibleRightMargin},
                                                {"flexibleTopMargin", View::FlexibleTopMargin},
                                                {"flexibleHeight", View::FlexibleHeight},
                                                {"flexibleBottomMargin", View::FlexibleBottomMargin},
                                                {"fill", View::FlexibleWidth | View::FlexibleHeight}};
    // A leading digit selects the numeric form: "18" is taken as the mask itself.
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0])))
        return static_cast<unsigned>(parseNumber(text));
    unsigned mask = 0;
    std::istringstream in(text);
    std::string word;
    // Names combine by OR, so "flexibleWidth flexibleHeight" equals "fill". Empty text gives 0,
    // and one unknown name refuses the whole value.
    while (in >> word)
        mask |= parseName(word, names, "autoresizing");
    return mask;
}

// An absent attribute leaves the view's own value alone. Attributes are applied one after another,
// so when one throws, those before it are already set.
void applyViewAttributes(View& view, const StoryboardElement& element) {
    if (auto* v = element.attribute("frame"))
        view.setFrame(parseRect(*v));
    if (auto* v = element.attribute("autoresizing"))
        view.setAutoresizingMask(parseAutoresizing(*v));
    if (auto* v = element.attribute("tag"))
        view.setTag(static_cast<int>(parseNumber(*v)));
    if (auto* v = element.attribute("hidden"))
        view.setHidden(parseBool(*v));
    if (auto* v = element.attribute("alpha"))
        view.setAlpha(parseNumber(*v));
    if (auto* v = element.attribute("backgroundColor"))
        view.setBackgroundColor(parseColor(*v));
    if (auto* v = element.attribute("tintColor"))
        view.setTintColor(parseColor(*v));
    if (auto* v = element.attribute("accessibilityIdentifier"))
        view.setAccessibilityIdentifier(*v);
    if (auto* v = element.attribute("clipsToBounds"))
        view.setClipsToBounds(parseBool(*v));
    if (auto* v = element.attribute("cornerRadius"))
        view.layer().setCornerRadius(parseNumber(*v));
}

} // namespace kit::storyboard
