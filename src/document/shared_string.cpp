#include "document/shared_string.h"

#include <ostream>

namespace quorvel {

const std::string& SharedString::empty_text()
{
    static const std::string empty;
    return empty;
}

SharedString::SharedString(std::string text)
{
    if (!text.empty())
        text_ = CopyOnWrite(std::move(text));
}

SharedString& SharedString::operator+=(std::string_view more)
{
    if (!more.empty())
        text_.write() += more;
    return *this;
}

std::ostream& operator<<(std::ostream& out, const SharedString& text)
{
    return out << text.view();
}

}  // namespace quorvel
