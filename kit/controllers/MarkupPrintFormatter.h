#pragma once

#include <string>

namespace kit {

// An HTML document to print (or save as PDF) from the share sheet.
class MarkupPrintFormatter {
public:
    explicit MarkupPrintFormatter(std::string markupText) : markupText_(std::move(markupText)) {}
    const std::string& markupText() const { return markupText_; }

private:
    std::string markupText_;
};

} // namespace kit
