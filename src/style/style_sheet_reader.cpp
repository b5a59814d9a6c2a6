#include "style/style_sheet_reader.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "foundation/text.h"
#include "style/sheet_vocabulary.h"

namespace quorvel {
namespace {

/// Ends a cycle of defines.
constexpr int kMaxSubstitutions = 16;

struct ScaleRange {
    float least;
    float most;
    float fallback;
};

constexpr ScaleRange kBodyScale{0.5f, 2, 1};
constexpr ScaleRange kHeadingScale{0, 4, 0};

float read_scale(std::string_view text, ScaleRange range)
{
    return std::clamp(parse_style_scale(text).value_or(range.fallback), range.least, range.most);
}

bool begins_with_atom(const SExpr& form)
{
    return !form.children.empty() && form.children.front().is_atom();
}

/// Whether the form reads `(head NAME ...)` with at least so many elements after the name.
bool has_name(const SExpr& form, std::size_t followers)
{
    return form.arguments().size() > followers && form.arguments().front().is_atom();
}

StyleGroup block_property_group(std::string_view name)
{
    if (name == "font")
        return StyleGroup::Fonts;
    return is_one_of(name, {"color", "background", "border"}) ? StyleGroup::Colors : StyleGroup::Layout;
}

StyleGroup inline_property_group(std::string_view name)
{
    return name == "font" ? StyleGroup::Fonts : StyleGroup::Colors;
}

/// The runs that are special cases of a recoloured role give up their own colours and follow it.
void follow_new_color(DocStyle& style, const InlineStyle& recolored)
{
    if (&recolored == &style.of(InlineKind::Link)) {
        style.visited_link.color.reset();
        for (RelRole role : {RelRole::Author, RelRole::Mention, RelRole::Hashtag})
            style.of(role).color.reset();
    } else if (&recolored == &style.metadata) {
        for (RelRole role : {RelRole::Date, RelRole::Score})
            style.of(role).color.reset();
    }
}

/// Applies forms to one style.
class SheetReader {
public:
    SheetReader(DocStyle& target, std::string source, const StyleDefines& defines,
                StyleGroup groups = StyleGroup::All)
        : target_(target), source_(std::move(source)), defines_(defines), groups_(groups)
    {
    }

    void apply(std::span<const SExpr> forms)
    {
        for (const SExpr& form : forms)
            apply_form(form);
    }

    /// Hands the defines to the variants, and tries each so that its problems are reported once, now.
    void finish_variants()
    {
        for (auto& [name, variants] : target_.variants) {
            if (variants.empty())
                continue;
            variants.front().defines = defines_;
            DocStyle trial;
            SheetReader(trial, concat({source_, ": variant ", name}), defines_).apply(variants.front().forms);
            target_.warnings.insert(target_.warnings.end(), trial.warnings.begin(), trial.warnings.end());
        }
    }

private:
    /// A list `(name value ...)`.
    struct Property {
        std::string_view name;
        const SExpr& value;  ///< The first of `values`, with defines substituted.
        std::span<const SExpr> values;
    };

    void apply_form(const SExpr& form)
    {
        const std::string_view head = form.head();
        if (!begins_with_atom(form))
            warn({"expected (form …)"});
        else if (head == "name")
            read_label(form, target_.display_name);
        else if (head == "description")
            read_label(form, target_.description);
        else if (head == "page")
            for_each_property(form.arguments(), [this](const Property& entry) { read_page_property(entry); });
        else if (head == "fonts")
            read_fonts(form);
        else if (head == "role")
            read_role(form);
        else if (head == "variant")
            read_variant(form);
        else if (head != "define" && head != "inherit")
            warn({"unknown form (", head, " …)"});
    }

    template <typename Visit>
    void for_each_property(std::span<const SExpr> elements, Visit visit,
                           std::string_view complaint = "expected (property value)")
    {
        for (const SExpr& element : elements) {
            if (begins_with_atom(element) && !element.arguments().empty())
                visit(Property{element.head(), value(element.arguments().front()), element.arguments()});
            else
                warn({complaint});
        }
    }

    void read_label(const SExpr& form, std::string& label) const
    {
        if (!form.arguments().empty())
            label = value(form.arguments().front()).text;
    }

    void read_page_property(const Property& property)
    {
        if (Rgba* field = named_page_color(target_, property.name))
            read_color(property, *field);
        else if (property.name == "margin-image")
            target_.margin_image = property.value.text;
        else if (property.name == "image")
            target_.image = property.value.text;
        else
            warn({"unknown page property ", property.name});
    }

    void read_fonts(const SExpr& form)
    {
        const auto read = [this](const Property& entry) { read_fonts_entry(entry); };
        for_each_property(form.arguments(), read, "expected (face \"family\" …)");
    }

    void read_fonts_entry(const Property& entry)
    {
        if (entry.name == "body")
            target_.fonts.body = families(entry);
        else if (entry.name == "heading")
            target_.fonts.heading = families(entry);
        else if (entry.name == "code")
            target_.fonts.code = families(entry);
        else if (entry.name == "heading-weight")
            read_heading_weight(entry.value.text);
        else if (entry.name == "body-scale")
            target_.body_scale = read_scale(entry.value.text, kBodyScale);
        else if (entry.name == "heading-scale")
            target_.heading_scale = read_scale(entry.value.text, kHeadingScale);
        else
            warn({"unknown fonts entry ", entry.name});
    }

    std::vector<std::string> families(const Property& entry) const
    {
        std::vector<std::string> names;
        for (const SExpr& name : entry.values)
            names.push_back(value(name).text);
        return names;
    }

    void read_heading_weight(std::string_view weight)
    {
        if (is_one_of(weight, {"bold", "regular", "normal"}))
            target_.fonts.heading_bold = weight == "bold";
        else
            warn({"heading-weight is bold or regular"});
    }

    void read_role(const SExpr& form)
    {
        if (!has_name(form, 0))
            return warn({"expected (role name (property value) …)"});
        const std::string& name = form.arguments().front().text;
        const std::span<const SExpr> properties = form.arguments().subspan(1);

        if (BlockStyle* block = named_block_style(target_, name)) {
            for_each_property(properties, [&](const Property& entry) { read_block_property(entry, *block); });
        } else if (InlineStyle* run = named_inline_style(target_, name)) {
            const std::optional<Rgba> old_color = run->color;
            for_each_property(properties, [&](const Property& entry) { read_inline_property(entry, *run); });
            if (run->color != old_color)
                follow_new_color(target_, *run);
        } else {
            warn({"unknown role ", name});
        }
    }

    void read_block_property(const Property& property, BlockStyle& block)
    {
        const std::string_view name = property.name;
        const std::string_view text = property.value.text;
        if (!includes(groups_, block_property_group(name)))
            return;
        if (name == "color")
            read_color(property, block.color);
        else if (name == "background")
            read_color(property, block.background);
        else if (name == "border")
            read_color(property, block.border);
        else if (name == "font")
            read_font(property, block.font);
        else if (Length* length = named_length(block, name))
            set_or_warn(*length, parse_style_length(text), {"bad length ", text});
        else if (name == "side")
            set_or_warn(block.side, parse_float_side(text), {"side is left, right or none"});
        else if (name == "placement")
            set_or_warn(block.placement, parse_placement(text), {"placement is margin, float or flow"});
        else if (name == "align")
            set_or_warn(block.align, parse_block_align(text), {"align is start, center or end"});
        else
            warn({"unknown block property ", name});
    }

    void read_inline_property(const Property& property, InlineStyle& run)
    {
        if (!includes(groups_, inline_property_group(property.name)))
            return;
        if (property.name == "color")
            read_color(property, run.color);
        else if (property.name == "background")
            read_color(property, run.background);
        else if (property.name == "underline")
            read_switch(property.value, run.underline);
        else if (property.name == "font")
            read_font(property, run.font);
        else
            warn({"unknown inline property ", property.name});
    }

    static void read_switch(const SExpr& word, bool& on)
    {
        if (is_one_of(word.text, {"#t", "true", "#f", "false"}))
            on = sexpr_bool(word, on);
    }

    void read_variant(const SExpr& form)
    {
        if (!has_name(form, 1))
            return warn({"expected (variant name (role …) …)"});
        const std::string& name = form.arguments().front().text;
        std::vector<StyleVariant>& variants = target_.variants[name];
        if (variants.empty())
            variants.emplace_back();
        for (const SExpr& rule : form.arguments().subspan(1)) {
            if (rule.head() == "role")
                variants.front().forms.push_back(rule);
            else
                warn({"variant ", name, " accepts only role forms"});
        }
    }

    template <typename Field>
    void read_font(const Property& property, Field& field)
    {
        set_or_warn(field, parse_font_role(property.value.text), {"unknown font ", property.value.text});
    }

    template <typename Field>
    void read_color(const Property& property, Field& field)
    {
        if (property.value.is_list())
            set_or_warn(field, color_from_channels(property.value), {"bad colour (…)"});
        else
            set_or_warn(field, parse_style_color(property.value.text), {"bad colour ", property.value.text});
    }

    std::optional<Rgba> color_from_channels(const SExpr& list) const
    {
        const std::span<const SExpr> channels = list.arguments();
        const auto channel = [&](std::size_t index) {
            return static_cast<std::uint8_t>(std::clamp(sexpr_int(value(channels[index]), 0), 0, 255));
        };
        if (list.head() == "rgb" && channels.size() == 3)
            return Rgba{channel(0), channel(1), channel(2)};
        if (list.head() == "rgba" && channels.size() == 4)
            return Rgba{channel(0), channel(1), channel(2), channel(3)};
        return std::nullopt;
    }

    /// What an expression stands for once defines are substituted.
    const SExpr& value(const SExpr& written) const
    {
        const SExpr* current = &written;
        for (int step = 0; step < kMaxSubstitutions && current->is_atom(); ++step) {
            const auto define = defines_.find(current->text);
            if (define == defines_.end())
                break;
            current = &define->second;
        }
        return *current;
    }

    template <typename Field, typename Value>
    void set_or_warn(Field& field, std::optional<Value> read,
                     std::initializer_list<std::string_view> complaint)
    {
        if (read)
            field = *read;
        else
            warn(complaint);
    }

    void warn(std::initializer_list<std::string_view> message)
    {
        std::string warning = source_;
        append_separated(warning, ": ", concat(message));
        target_.warnings.push_back(std::move(warning));
    }

    DocStyle& target_;
    std::string source_;
    const StyleDefines& defines_;
    StyleGroup groups_;
};

StyleDefines collect_defines(std::span<const SExpr> forms)
{
    StyleDefines defines;
    for (const SExpr& form : forms)
        if (form.head() == "define" && has_name(form, 1))
            defines[form.arguments()[0].text] = form.arguments()[1];
    return defines;
}

}  // namespace

std::vector<SExpr> sheet_forms(std::string_view text)
{
    std::vector<SExpr> forms = sexpr_parse_all(text);
    if (forms.size() != 1 || forms.front().head() != kStyleSheetWord)
        return forms;
    const std::span<const SExpr> wrapped = forms.front().arguments();
    return {wrapped.begin(), wrapped.end()};
}

void apply_forms(DocStyle& style, std::span<const SExpr> forms, std::string_view source)
{
    // Defines come first, so that a sheet can change the names that its ancestors use.
    const StyleDefines defines = collect_defines(forms);
    SheetReader reader(style, std::string(source), defines);
    reader.apply(forms);
    reader.finish_variants();
}

void apply_style_source(DocStyle& style, std::string_view text, std::string_view source)
{
    apply_forms(style, sheet_forms(text), source);
}

bool apply_style_variant(DocStyle& style, std::string_view name)
{
    const auto found = style.variants.find(name);
    if (found == style.variants.end())
        return false;
    // Role forms never touch the variants, so these can be read in place.
    for (const StyleVariant& variant : found->second)
        SheetReader(style, concat({"variant ", name}), variant.defines, variant.groups).apply(variant.forms);
    return true;
}

}  // namespace quorvel
