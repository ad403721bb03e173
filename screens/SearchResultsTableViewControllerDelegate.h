#pragma once

#include "store/Verb.h"

// Told by the search results which verb the user chose.
class SearchResultsTableViewControllerDelegate {
public:
    virtual ~SearchResultsTableViewControllerDelegate() = default;
    virtual void searchResultSelected(const VerbPtr& verb) = 0;
};
