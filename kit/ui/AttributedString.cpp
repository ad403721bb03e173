/*
 * Stores the text and adds one run over its whole UTF-16 length only if a font or colour is given.
 */
#include "kit/ui/AttributedString.h"

#include <QString>

namespace kit {

AttributedString::AttributedString(std::string text, Attributes attributes) : text_(std::move(text)) {
    if (attributes.font || attributes.foregroundColor)
        runs_.push_back({0, int(QString::fromStdString(text_).size()), attributes});
}

} // namespace kit
