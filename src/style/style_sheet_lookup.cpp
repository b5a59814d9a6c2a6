#include "style/style_sheet_lookup.h"

#include <filesystem>
#include <ranges>
#include <system_error>
#include <utility>

#include "foundation/failure.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "style/style_sheet_reader.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxAncestors = 8;

/// The canonical path of the style directory within `root`, if it exists.
std::string style_dir_in(const std::string& root)
{
    if (root.empty())
        return {};
    std::error_code error;
    const std::string dir = fs::weakly_canonical(fs::path(root) / kStyleFolder, error).string();
    return !error && directory_exists(dir) ? dir : std::string();
}

std::string find_in_style_dirs(std::string_view file_name)
{
    const std::vector<std::string> dirs = style_dirs();
    for (const std::string& dir : std::views::reverse(dirs))
        if (std::string path = (fs::path(dir) / file_name).string(); file_exists(path))
            return path;
    return {};
}

/// Appends the forms of a sheet's ancestors, oldest first, and then its own.
bool gather_forms(std::string_view name, std::vector<SExpr>& out, int depth, std::string* error)
{
    if (depth > kMaxAncestors)
        return fail(error, concat({"inherit chain too deep at ", name}));
    const std::string path = find_style_path(name);
    if (path.empty())
        return name == kDefaultStyleName || fail(error, concat({"style sheet not found: ", name}));
    const FileContents file = read_file(path);
    if (!file)
        return fail(error, "cannot read " + path);

    const std::vector<SExpr> forms = sheet_forms(file.bytes);
    for (const SExpr& form : forms) {
        if (form.head() != "inherit" || form.arguments().empty())
            continue;
        const std::string& parent = form.arguments().front().text;
        if (parent != name && !gather_forms(parent, out, depth + 1, error))
            return false;
    }
    out.insert(out.end(), forms.begin(), forms.end());
    return true;
}

/// Leaves one group of properties to the variants of a layer alone.
void hand_variants_over(DocStyle& style, const DocStyle& layer, StyleGroup group)
{
    for (auto& [name, variants] : style.variants)
        for (StyleVariant& variant : variants)
            variant.groups = without(variant.groups, group);
    for (const auto& [name, variants] : layer.variants)
        for (const StyleVariant& variant : variants)
            if (includes(variant.groups, group))
                style.variants[name].push_back({variant.forms, variant.defines, group});
}

void add_layer(DocStyle& style, const std::string& name, StyleGroup group)
{
    if (name.empty() || name == style.name)
        return;
    (group == StyleGroup::Colors ? style.colors_sheet : style.fonts_sheet) = name;

    DocStyle layer;
    if (std::string error; !load_style(name, layer, &error)) {
        style.warnings.push_back(std::move(error));
        return;
    }
    copy_style_group(style, layer, group);
    hand_variants_over(style, layer, group);
    style.warnings.insert(style.warnings.end(), layer.warnings.begin(), layer.warnings.end());
}

}  // namespace

std::string user_style_dir()
{
    return style_dir_in(user_data_dir());
}

std::vector<std::string> style_dirs()
{
    std::vector<std::string> dirs{style_dir_in(data_dir()), user_style_dir()};
    if (dirs.front() == dirs.back())
        dirs.pop_back();
    std::erase(dirs, "");
    return dirs;
}

std::string find_style_path(std::string_view name)
{
    return find_in_style_dirs(concat({name, kStyleExtension}));
}

std::string style_asset_path(const std::string& name)
{
    if (name.empty() || fs::path(name).is_absolute())
        return name;
    const std::string path = find_in_style_dirs(name);
    return path.empty() ? name : path;
}

bool load_style(std::string_view name, DocStyle& style, std::string* error)
{
    // A copy, since the name may be the very one that `style` holds.
    const std::string sheet(name.empty() ? kDefaultStyleName : name);
    style = builtin_style();
    std::vector<SExpr> forms;
    if (!gather_forms(sheet, forms, 0, error))
        return false;
    style.name = sheet;
    apply_forms(style, forms, sheet);
    style.margin_image = style_asset_path(style.margin_image);
    style.image = style_asset_path(style.image);
    return true;
}

bool load_style(const StyleChoice& choice, DocStyle& style, std::string* error)
{
    if (!load_style(choice.base, style, error))
        return false;
    add_layer(style, choice.colors, StyleGroup::Colors);
    add_layer(style, choice.fonts, StyleGroup::Fonts);
    return true;
}

}  // namespace quorvel
