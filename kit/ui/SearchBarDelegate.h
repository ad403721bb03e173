#pragma once

#include <string>

namespace kit {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    // Every change the user makes to the text.
    virtual void textDidChange(SearchBar& /*searchBar*/, const std::string& /*text*/) {}
    virtual void textDidBeginEditing(SearchBar& /*searchBar*/) {}
    virtual void textDidEndEditing(SearchBar& /*searchBar*/) {}
    virtual void searchButtonClicked(SearchBar& /*searchBar*/) {}
    virtual void cancelButtonClicked(SearchBar& /*searchBar*/) {}
};

} // namespace kit
