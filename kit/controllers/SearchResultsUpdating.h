#pragma once

namespace kit {

class SearchController;

class SearchResultsUpdating {
public:
    virtual ~SearchResultsUpdating() = default;
    // Called on every change of the search text and when the search starts or ends.
    virtual void updateSearchResults(SearchController& searchController) = 0;
};

} // namespace kit
