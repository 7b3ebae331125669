#pragma once
// What the page's script is told by the program rather than knowing on its
// own (tools/page_facts writes it all into the site's brindell-facts.js):
// here the page host's own part, its folders and the numbers of its requests.
#include <string_view>

namespace brindell {

// Where the page puts the data file, and the layout files it keeps.
inline constexpr std::string_view kPageDataFolder = "/data";
inline constexpr std::string_view kPageLayoutsFolder = "/layouts";

// What the page asks of the session, by the numbers its script hands over
// with each request.
enum class PageRequest { Undo = 1, Redo = 2, NewTree = 3, Open = 4, Offered = 5 };

inline constexpr PageRequest kPageRequests[] = {PageRequest::Undo, PageRequest::Redo, PageRequest::NewTree,
                                                PageRequest::Open, PageRequest::Offered};

constexpr std::string_view pageRequestName(PageRequest r) {
  switch (r) {
    case PageRequest::Undo: return "undo";
    case PageRequest::Redo: return "redo";
    case PageRequest::NewTree: return "newTree";
    case PageRequest::Open: return "open";
    case PageRequest::Offered: return "offered";
  }
  return "";
}

}  // namespace brindell
