#pragma once

#include <string_view>

#include <imgui.h>

#include "foundation/rgba.h"

// Dear ImGui's push and pop pairs as scopes, and our colours in its forms.
namespace quorvel::chrome {

constexpr ImU32 packed(Rgba color)
{
    return IM_COL32(color.r, color.g, color.b, color.a);
}

constexpr Rgba unpacked(ImU32 color)
{
    const auto byte = [color](int shift) { return static_cast<unsigned char>(color >> shift); };
    return {byte(IM_COL32_R_SHIFT), byte(IM_COL32_G_SHIFT), byte(IM_COL32_B_SHIFT), byte(IM_COL32_A_SHIFT)};
}

inline ImVec4 as_vec4(Rgba color)
{
    return ImGui::ColorConvertU32ToFloat4(packed(color));
}

/// A scope that stays where it was made.
struct Scope {
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

/// Style values and colours that hold until the scope ends or `restore` is called.
class StyleScope : Scope {
public:
    ~StyleScope() { restore(); }

    template <typename Value = ImVec2>
    StyleScope& var(ImGuiStyleVar name, Value value)
    {
        ImGui::PushStyleVar(name, value);
        ++vars_;
        return *this;
    }

    StyleScope& color(ImGuiCol name, Rgba value)
    {
        ImGui::PushStyleColor(name, packed(value));
        ++colors_;
        return *this;
    }

    void restore()
    {
        ImGui::PopStyleVar(vars_);
        ImGui::PopStyleColor(colors_);
        vars_ = colors_ = 0;
    }

private:
    int vars_ = 0;
    int colors_ = 0;
};

class IdScope : Scope {
public:
    explicit IdScope(int id) { ImGui::PushID(id); }
    explicit IdScope(std::string_view id) { ImGui::PushID(id.data(), id.data() + id.size()); }
    ~IdScope() { ImGui::PopID(); }
};

class DisabledScope : Scope {
public:
    explicit DisabledScope(bool disabled) { ImGui::BeginDisabled(disabled); }
    ~DisabledScope() { ImGui::EndDisabled(); }
};

/// The result of a `Begin` whose `End` is due only when it succeeded.
template <void (*End)()>
class OpenScope : Scope {
public:
    explicit OpenScope(bool open) : open_(open) {}
    ~OpenScope()
    {
        if (open_)
            End();
    }
    explicit operator bool() const { return open_; }

private:
    bool open_;
};

/// The result of a `Begin` whose `End` is due in any case.
template <void (*End)()>
class BegunScope : Scope {
public:
    explicit BegunScope(bool visible) : visible_(visible) {}
    ~BegunScope() { End(); }
    explicit operator bool() const { return visible_; }

private:
    bool visible_;
};

// Used as in `if (const MenuScope menu{ImGui::BeginMenu("File")}) ...`.
using MenuScope = OpenScope<ImGui::EndMenu>;
using PopupScope = OpenScope<ImGui::EndPopup>;
using ComboScope = OpenScope<ImGui::EndCombo>;
using TabBarScope = OpenScope<ImGui::EndTabBar>;
using TabItemScope = OpenScope<ImGui::EndTabItem>;
using WindowScope = BegunScope<ImGui::End>;
using ChildScope = BegunScope<ImGui::EndChild>;

}  // namespace quorvel::chrome
