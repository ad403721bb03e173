#pragma once

#include <string>

namespace kit {

// An HTML document to print (or save as PDF) from the share sheet.
class MarkupPrintFormatter {
public:
    explicit MarkupPrintFormatter(std::string markupText) : markupText_(std::move(markupText)) {}

private:
    const std::string& markupText() const { return markupText_; }
    friend class ActivityViewController;
    std::string markupText_;
};

} // namespace kit
