/*
 * Wraps std::regex behind the hidden struct Compiled: the constructor compiles the expression
 * once, and the searches run it and copy the groups out as strings, so the results outlive the
 * searched text.
 */
#include "TextMatch.h"

#include <regex>

namespace textmatch {

struct Pattern::Compiled {
    std::regex expression;
};

namespace {

Groups GroupsOf(const std::smatch& m)
{
    Groups groups;
    groups.reserve(m.size());
    for (size_t g = 0; g < m.size(); ++g) groups.push_back(m[g].str());
    return groups;
}

}  // namespace

// An invalid expression throws std::regex_error here, not at the first search.
Pattern::Pattern(const std::string& expression)
    : compiled_(std::make_unique<Compiled>(Compiled{std::regex(expression)}))
{
}

// Defaulted here, where Compiled is complete, because unique_ptr needs that to destroy it. A
// moved-from Pattern holds no expression and must not be searched.
Pattern::~Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;

bool Pattern::Search(const std::string& text, Groups* found) const
{
    std::smatch m;
    // Without a match, found keeps what it held before.
    if (!std::regex_search(text, m, compiled_->expression)) return false;
    if (found) *found = GroupsOf(m);
    return true;
}

bool Pattern::Match(const std::string& text, Groups* found) const
{
    std::smatch m;
    if (!std::regex_match(text, m, compiled_->expression)) return false;
    if (found) *found = GroupsOf(m);
    return true;
}

std::vector<Groups> Pattern::All(const std::string& text) const
{
    std::vector<Groups> all;
    for (std::sregex_iterator it(text.begin(), text.end(), compiled_->expression), end; it != end;
         ++it)
        all.push_back(GroupsOf(*it));
    return all;
}

}  // namespace textmatch
