/*
 * Translates a visual format string into constraints in one pass from left to right. parse()
 * drives the helpers, which share the cursor pos_ and move it past what they read. A connection
 * comes before the view or edge it leads to, so its predicates are held until that element is
 * known and only then become constraints. An error throws, and the constraints gathered so far are
 * dropped. The result is a list in reading order with the alignments last, and none of its
 * constraints has an owner yet.
 */
#include "kit/ui/LayoutConstraint.h"

#include "kit/ui/View.h"

#include <cctype>
#include <cstdlib>
#include <optional>

// The visual format language:
//
//   format     ::= (("H" | "V") ":")? ("|" connection)? view (connection view)* (connection "|")?
//   connection ::= "" | "-" | "-" predicates "-"
//   predicates ::= number | metric | "(" predicate ("," predicate)* ")"
//   predicate  ::= ("==" | "<=" | ">=")? (number | metric | viewName) ("@" (number | metric))?
//   view       ::= "[" viewName ("(" predicate ("," predicate)* ")")? "]"
//
// A bare "-" is the standard spacing: 8 points between views, 20 to the superview's edge. A view
// name inside a connection's predicates is not allowed.

namespace kit {

namespace {
using Attribute = LayoutConstraint::Attribute;
using Relation = LayoutConstraint::Relation;
using Constraints = std::vector<std::shared_ptr<LayoutConstraint>>;

constexpr double kSiblingSpacing = 8;
constexpr double kSuperviewSpacing = 20;

// One condition from a bracketed list or a connection. When view is set, parse() passes 0 in place
// of the constant.
struct Predicate {
    Relation relation = Relation::Equal;
    double constant = 0;
    View* view = nullptr; // [a(==b)]: the same measure of another view
    float priority = LayoutConstraint::RequiredPriority;
};

// Meant for one parse: it refers to the caller's string and maps without copying them, and parse()
// moves the collected constraints out.
class Parser {
public:
    Parser(const std::string& format, const std::map<std::string, double>& metrics,
           const std::map<std::string, View*>& views)
        : text_(format), metrics_(metrics), views_(views) {}

    Constraints parse(unsigned options) {
        if (text_.empty())
            fail("the format is empty");
        if (peek("H:") || peek("V:")) {
            vertical_ = text_[0] == 'V';
            pos_ += 2;
        }
        const Attribute leading = vertical_ ? Attribute::Top : Attribute::Leading;
        const Attribute trailing = vertical_ ? Attribute::Bottom : Attribute::Trailing;
        const Attribute size = vertical_ ? Attribute::Height : Attribute::Width;

        // The connection before the next view, and what it starts from (null: the superview's edge).
        std::vector<Predicate> pending;
        bool fromSuperview = false;
        if (accept('|')) {
            pending = connection(kSuperviewSpacing);
            fromSuperview = true;
        }
        std::vector<View*> order;
        for (;;) {
            if (!peek("["))
                fail(order.empty() && !fromSuperview ? "expected '|' or a view in brackets"
                                                     : "expected a view in brackets");
            // Kept because the cursor has passed the view by the time a missing superview is
            // noticed, and the caret should point at the view's bracket.
            const std::size_t viewAt = pos_;
            auto [view, predicates] = viewElement();
            // [a(==b)] ties a's size to b's with constant 0; [a(>=50,<=100)] gives two constraints
            // without a second view.
            for (const Predicate& p : predicates)
                add(make(view, size, p.relation, p.view, size, p.view ? 0 : p.constant, p.priority));
            if (fromSuperview) {
                View* super = superviewOf(view, viewAt);
                for (const Predicate& p : pending)
                    add(make(view, leading, p.relation, super, leading, p.constant, p.priority));
            } else if (!order.empty()) {
                // The later view is the item, so [a]-8-[b] becomes b.leading == a.trailing + 8,
                // and applying it changes b's frame, not a's.
                for (const Predicate& p : pending)
                    add(make(view, leading, p.relation, order.back(), trailing, p.constant, p.priority));
            }
            order.push_back(view);
            if (atEnd())
                break;
            pending = connection(kSiblingSpacing);
            fromSuperview = false;
            if (accept('|')) {
                View* super = superviewOf(view, pos_ - 1);
                // connection() was given the sibling spacing before it was known that the
                // superview follows, so a bare dash is changed from 8 to 20 here. An explicit
                // [a]-8-| keeps its 8, since the flag is set for a bare dash alone.
                if (standardSpacing_)
                    pending.front().constant = kSuperviewSpacing;
                // superview.trailing (relation) view.trailing + c, with the view kept as the item.
                for (const Predicate& p : pending)
                    add(make(view, trailing, flipped(p.relation), super, trailing, -p.constant, p.priority));
                if (!atEnd())
                    fail("nothing may follow the superview's edge");
                break;
            }
        }
        alignments(order, options);
        return std::move(constraints_);
    }

private:
    [[noreturn]] void fail(const std::string& reason) { failAt(reason, pos_); }
    [[noreturn]] void failAt(const std::string& reason, std::size_t at) {
        // The position is capped at the text's length, which puts the caret just after the last
        // character when the format ends too early.
        throw LayoutFormatError("Unable to parse constraint format: " + reason + "\n" + text_ + "\n" +
                                std::string(std::min(at, text_.size()), ' ') + "^");
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Looks without consuming. compare() takes at most what is left of the text, so near the end a
    // longer token just does not match.
    bool peek(const char* token) const {
        return text_.compare(pos_, std::char_traits<char>::length(token), token) == 0;
    }
    bool accept(char c) {
        if (atEnd() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    void expect(char c, const std::string& what) {
        if (!accept(c))
            fail("expected " + what);
    }

    std::optional<std::string> identifier() {
        // The casts are needed because the character functions are undefined for negative char
        // values. A digit cannot start a name, which keeps names and numbers apart.
        if (atEnd() || !(std::isalpha(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            return std::nullopt;
        const std::size_t start = pos_;
        while (!atEnd() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    std::optional<double> number() {
        const std::size_t start = pos_;
        // A sign is part of the number, so [a]--5-[b] reads as a spacing of -5: the first dash
        // opens the connection and the second belongs to the number.
        if (!atEnd() && (text_[pos_] == '-' || text_[pos_] == '+'))
            ++pos_;
        const std::size_t digits = pos_;
        while (!atEnd() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
            ++pos_;
        if (pos_ == digits) {
            // Puts back a lone sign, so the caller can try a name at the same place.
            pos_ = start;
            return std::nullopt;
        }
        const std::string literal = text_.substr(start, pos_ - start);
        char* end = nullptr;
        const double value = std::strtod(literal.c_str(), &end);
        // The scan takes digits and dots alike, so 1.2.3 arrives whole; strtod stops after 1.2 and
        // the mismatch rejects it.
        if (end != literal.c_str() + literal.size())
            failAt("'" + literal + "' is not a number", start);
        return value;
    }

    double metric(const std::string& name, std::size_t at) {
        auto it = metrics_.find(name);
        if (it == metrics_.end())
            failAt("'" + name + "' is not a key in the metrics dictionary", at);
        return it->second;
    }

    // A number or a metric; a view name too where `allowViews`.
    Predicate predicate(bool allowViews) {
        Predicate p;
        if (peek("==") || peek("<=") || peek(">=")) {
            p.relation = text_[pos_] == '='   ? Relation::Equal
                         : text_[pos_] == '<' ? Relation::LessThanOrEqual
                                              : Relation::GreaterThanOrEqual;
            pos_ += 2;
        }
        const std::size_t at = pos_;
        if (auto value = number()) {
            p.constant = *value;
        } else if (auto name = identifier()) {
            // A name found in both maps is read as the metric.
            if (metrics_.count(*name)) {
                p.constant = metrics_.at(*name);
            } else if (views_.count(*name)) {
                if (!allowViews)
                    failAt("a view name ('" + *name + "') can only size another view, as in [a(==" + *name +
                               ")]",
                           at);
                p.view = views_.at(*name);
            } else {
                failAt("'" + *name + "' is neither a metric nor a view name", at);
            }
        } else {
            fail("expected a number, a metric or a view name");
        }
        if (accept('@')) {
            const std::size_t priorityAt = pos_;
            double value = 0;
            if (auto n = number())
                value = *n;
            else if (auto name = identifier())
                value = metric(*name, priorityAt);
            else
                fail("expected a priority after '@'");
            // Both limits are allowed; 0 and 1001 are refused.
            if (value < 1 || value > LayoutConstraint::RequiredPriority)
                failAt("a priority lies between 1 and 1000", priorityAt);
            p.priority = float(value);
        }
        return p;
    }

    std::vector<Predicate> predicateList(bool allowViews) {
        std::vector<Predicate> list;
        expect('(', "'('");
        // The body runs before the comma test, so at least one predicate is required and () is an
        // error.
        do
            list.push_back(predicate(allowViews));
        while (accept(','));
        expect(')', "',' or ')' in the list of predicates");
        return list;
    }

    // What joins two elements; an empty connection joins them flush.
    std::vector<Predicate> connection(double standard) {
        // Reset on each call, so the flag describes the latest connection alone.
        standardSpacing_ = false;
        // One default predicate, Equal with constant 0, rather than an empty list: [a][b] must
        // still produce b.leading == a.trailing.
        if (!accept('-'))
            return {Predicate{}};
        // A dash directly before a bracket or an edge is the bare one. Anything else has to be a
        // spacing closed by a second dash, so [a]-8[b] fails.
        if (peek("[") || peek("|")) {
            standardSpacing_ = true;
            return {Predicate{Relation::Equal, standard}};
        }
        std::vector<Predicate> list;
        if (peek("(")) {
            list = predicateList(false);
        } else {
            const std::size_t at = pos_;
            if (auto value = number())
                list = {Predicate{Relation::Equal, *value}};
            else if (auto name = identifier())
                list = {Predicate{Relation::Equal, metric(*name, at)}};
            else
                fail("expected a number, a metric or '(' after '-'");
        }
        expect('-', "'-' to end the connection");
        return list;
    }

    std::pair<View*, std::vector<Predicate>> viewElement() {
        expect('[', "'['");
        const std::size_t at = pos_;
        auto name = identifier();
        if (!name)
            fail("expected a view name after '['");
        auto it = views_.find(*name);
        // A null entry is refused like a missing one, so callers can dereference the view returned
        // here.
        if (it == views_.end() || !it->second)
            failAt("'" + *name + "' is not a key in the views dictionary", at);
        std::vector<Predicate> predicates;
        if (peek("("))
            predicates = predicateList(true);
        expect(']', "']' to end the view");
        return {it->second, predicates};
    }

    View* superviewOf(View* view, std::size_t at) {
        if (!view->superview())
            failAt("a view with '|' next to it needs a superview, and this one has none", at);
        return view->superview();
    }

    // The format puts the superview on the left, while the constraint has the view as its item.
    // Swapping sides turns [a]-(>=10)-| into a.trailing <= superview.trailing - 10; equality stays
    // as it is.
    static Relation flipped(Relation relation) {
        return relation == Relation::LessThanOrEqual      ? Relation::GreaterThanOrEqual
               : relation == Relation::GreaterThanOrEqual ? Relation::LessThanOrEqual
                                                          : relation;
    }

    static std::shared_ptr<LayoutConstraint> make(View* item, Attribute attribute, Relation relation,
                                                  View* toItem, Attribute toAttribute, double constant,
                                                  float priority) {
        // This is the general form, which adds the constant as given whatever the attribute, so
        // parse() has to negate it for the superview's trailing edge.
        auto c =
            std::make_shared<LayoutConstraint>(item, attribute, relation, toItem, toAttribute, 1, constant);
        c->setPriority(priority);
        return c;
    }
    void add(std::shared_ptr<LayoutConstraint> c) { constraints_.push_back(std::move(c)); }

    void alignments(const std::vector<View*>& order, unsigned options) {
        using LC = LayoutConstraint;
        struct Option {
            unsigned flag;
            Attribute attribute;
            bool horizontal;
        };
        // Left and Leading share an attribute, as do Right and Trailing, so setting both flags of
        // a pair adds the same constraints twice.
        static constexpr Option all[] = {
            {LC::AlignAllLeft, Attribute::Leading, true},
            {LC::AlignAllRight, Attribute::Trailing, true},
            {LC::AlignAllLeading, Attribute::Leading, true},
            {LC::AlignAllTrailing, Attribute::Trailing, true},
            {LC::AlignAllCenterX, Attribute::CenterX, true},
            {LC::AlignAllTop, Attribute::Top, false},
            {LC::AlignAllBottom, Attribute::Bottom, false},
            {LC::AlignAllCenterY, Attribute::CenterY, false},
        };
        unsigned known = 0;
        for (const Option& option : all)
            known |= option.flag;
        // One bit outside the table rejects the whole mask instead of being ignored.
        if (options & ~known)
            failAt("unknown options in the mask " + std::to_string(options), 0);
        for (const Option& option : all) {
            if (!(options & option.flag))
                continue;
            // A vertical format takes horizontal attributes and the reverse, so the two flags must
            // be equal: AlignAllLeft passes with V: and fails with H:.
            if (option.horizontal != vertical_)
                failAt(std::string("the options align the views along the format's own direction; a ") +
                           (vertical_ ? "\"V:\"" : "\"H:\"") + " format can only align them on " +
                           (vertical_ ? "leading, trailing or centerX" : "top, bottom or centerY"),
                       0);
            // Each view is aligned to the one before it: for a, b, c this ties b to a and c to b,
            // with a as the reference. A single view gives nothing.
            for (std::size_t i = 1; i < order.size(); ++i)
                add(make(order[i], option.attribute, Relation::Equal, order[i - 1], option.attribute, 0,
                         LC::RequiredPriority));
        }
    }

    const std::string& text_;
    const std::map<std::string, double>& metrics_;
    const std::map<std::string, View*>& views_;
    std::size_t pos_ = 0;
    bool vertical_ = false;
    bool standardSpacing_ = false;
    Constraints constraints_;
};
} // namespace

std::vector<std::shared_ptr<LayoutConstraint>>
LayoutConstraint::constraintsWithVisualFormat(const std::string& format, unsigned options,
                                              const std::map<std::string, double>& metrics,
                                              const std::map<std::string, View*>& views) {
    // The parser is a temporary that lives until parse() has returned, so its references to the
    // arguments stay valid.
    return Parser(format, metrics, views).parse(options);
}

} // namespace kit
