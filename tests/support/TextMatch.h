// Patterns over test output (ECMAScript syntax). Only TextMatch.cpp compiles
// <regex>: the header costs each test file that includes it seconds of
// compile time.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace textmatch {

// The whole match, then each group; an unmatched group is empty.
using Groups = std::vector<std::string>;

class Pattern {
public:
    explicit Pattern(const std::string& expression);
    ~Pattern();
    Pattern(Pattern&&) noexcept;
    Pattern& operator=(Pattern&&) noexcept;

    // The first match anywhere in the text.
    bool Search(const std::string& text, Groups* found) const;
    // A match of the whole text.
    bool Match(const std::string& text, Groups* found) const;
    // Every match, in order, none overlapping.
    std::vector<Groups> All(const std::string& text) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace textmatch
