#pragma once

#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "document/copy_on_write.h"

namespace quorvel {

/// A string the size of one pointer, for attributes that are nearly always empty. It is assigned from,
/// compared with, joined to and passed as `std::string` or `std::string_view`; `str()` gives the rest
/// of the string interface, and settles the type where `?:` or a template cannot.
class SharedString {
public:
    SharedString() = default;
    SharedString(std::string text);
    SharedString(std::string_view text) : SharedString(std::string(text)) {}
    SharedString(const char* text) : SharedString(std::string(text)) {}

    const std::string& str() const { return text_ ? *text_ : empty_text(); }
    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return view(); }

    bool empty() const { return !text_; }
    std::size_t size() const { return text_ ? text_->size() : 0; }
    const char* c_str() const { return text_ ? text_->c_str() : ""; }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool starts_with(char first) const { return view().starts_with(first); }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }
    bool ends_with(char last) const { return view().ends_with(last); }

    void clear() { text_ = {}; }
    SharedString& operator+=(std::string_view more);
    SharedString& operator+=(char more) { return *this += std::string_view(&more, 1); }

    template <std::convertible_to<std::string_view> Text>
    bool operator==(const Text& other) const
    {
        return view() == std::string_view(other);
    }

    template <class Text>
    friend std::string operator+(const std::same_as<SharedString> auto& left, const Text& right)
    {
        std::string joined = left.str();
        joined += right;
        return joined;
    }

    template <class Text>
    friend std::string
    operator+(Text left,
              const std::same_as<SharedString> auto& right) requires(!std::same_as<Text, SharedString>)
    {
        std::string joined{std::move(left)};
        joined += right.view();
        return joined;
    }

    friend std::ostream& operator<<(std::ostream& out, const SharedString& text);

    /// Lets fmt print it.
    friend std::string_view format_as(const SharedString& text) { return text.view(); }

private:
    /// Made on first use, so that strings in other files' statics may already answer it.
    static const std::string& empty_text();

    /// Holds nothing exactly when the string is empty.
    CopyOnWrite<std::string> text_;
};

}  // namespace quorvel
