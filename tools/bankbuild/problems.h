#pragma once
// The bank builder's findings: it collects every broken rule before it
// gives up, so one run names all that needs fixing.
#include <string>
#include <vector>

namespace bankbuild {

class Problems {
 public:
  // where: the picture or file; rule: the short name of the broken rule.
  void add(const std::string& where, const std::string& rule, const std::string& detail) {
    list_.push_back(where + ": " + rule + ": " + detail);
  }
  bool empty() const { return list_.empty(); }
  const std::vector<std::string>& list() const { return list_; }

 private:
  std::vector<std::string> list_;
};

}  // namespace bankbuild
