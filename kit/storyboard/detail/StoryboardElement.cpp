/*
 * Builds a tree of elements from XML in a single pass. A start tag pushes an element on a stack;
 * its end tag pops it and moves it into its parent's children, or into the root when the stack is
 * empty. Children therefore keep file order, and each is complete before its parent receives it.
 */
#include "kit/storyboard/detail/StoryboardElement.h"

#include "kit/controllers/StoryboardError.h"

#include <QXmlStreamReader>

namespace kit {

StoryboardElement StoryboardElement::parse(const std::string& xml, const std::string& sourceName) {
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    std::vector<StoryboardElement> stack;
    std::optional<StoryboardElement> root;
    while (!reader.atEnd()) {
        auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            StoryboardElement element;
            element.tag = reader.name().toString().toStdString();
            element.line = static_cast<int>(reader.lineNumber());
            // name() is the local name, so a namespace prefix is dropped.
            for (const auto& a : reader.attributes())
                element.attributes[a.name().toString().toStdString()] = a.value().toString().toStdString();
            stack.push_back(std::move(element));
        } else if (token == QXmlStreamReader::EndElement) {
            StoryboardElement done = std::move(stack.back());
            stack.pop_back();
            if (stack.empty())
                root = std::move(done);
            else
                stack.back().children.push_back(std::move(done));
        }
    }
    // The loop also ends when the reader meets an error, so a partly built tree has to be refused
    // here.
    if (reader.hasError() || !root)
        throw StoryboardError(sourceName + ":" + std::to_string(reader.lineNumber()) + ": " +
                              (reader.hasError() ? reader.errorString().toStdString() : "no root element"));
    return std::move(*root);
}

} // namespace kit
