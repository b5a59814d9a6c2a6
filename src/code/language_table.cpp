/*
 * Describes how each of a fixed set of languages writes its comments, strings, words and keys, and
 * finds a description by the tag that names it. One builder function per language fills a `Lang`
 * with what differs from the defaults, passing its word lists through `words` to become sets. The
 * first call of `languages` runs the builders and keeps their results for the rest of the process,
 * so callers need no set-up step. `find_lang` normalizes a tag and searches that table by name and
 * alias, never by extension. A new language needs both a builder and an entry in the array inside
 * `languages`.
 */
#include "code/language_table.h"

#include <array>
#include <string>

#include "foundation/text.h"

namespace quorvel {
namespace {

// Shared by C and C++, so a word added here changes both. The compiler joins adjacent literals
// with nothing between them, hence the blank that ends each line but the last: without it
// "restrict" and "return" would become the single word "restrictreturn" and neither would be
// found.
constexpr std::string_view kCKeywords =
    "auto break case const continue default do else enum extern for goto if inline register restrict "
    "return sizeof static struct switch typedef union volatile while _Alignas _Alignof _Atomic _Bool "
    "_Generic _Noreturn _Static_assert _Thread_local NULL true false nullptr alignas alignof "
    "static_assert thread_local typeof constexpr";

// Also shared by C and C++, but kept in a separate set from the keywords: `bool` counts as a type
// here, while `_Bool` stands among the keywords above.
constexpr std::string_view kCTypes =
    "void char short int long float double signed unsigned bool size_t ssize_t ptrdiff_t intptr_t "
    "uintptr_t int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t wchar_t char8_t char16_t "
    "char32_t FILE va_list off_t time_t";

// The part that JavaScript and TypeScript have in common. Words that are special in TypeScript
// alone, such as `readonly`, belong in `typescript_lang` instead, or they would be marked in
// JavaScript too.
constexpr std::string_view kJavaScriptKeywords =
    "async await break case catch class const continue debugger default delete do else export extends "
    "false finally for from function if import in instanceof let new null of return static super switch "
    "this throw true try typeof undefined var void while with yield";

/// The words of a language and those that it shares with another, each list with blanks between.
WordSet words(std::string_view own, std::string_view shared = {})
{
    // The set stores views into the lists rather than copies of the words, so both lists must live
    // as long as the `Lang` that receives the set. String literals do; a list put together at run
    // time in a local string would leave dangling views.
    WordSet set;
    // Both lists end up in one set, where a word given twice is kept once, so an overlap between
    // `own` and `shared` does no harm.
    for (const std::string_view list : {own, shared})
        for (const std::string_view word : split_words(list))
            set.insert(word);
    return set;
}

// The tag "h" names C, yet the extension ".h" is claimed by C++ below; the two lists are separate
// and may disagree in this way.
Lang c_lang()
{
    // Designated initializers have to follow the order in which `Lang` declares its fields, here
    // and in the other builders, or the code does not compile. A field left out keeps its default:
    // false, or an empty list, which means that the language lacks that feature.
    return {
        .name = "c",
        .aliases = {"h"},
        .extensions = {".c"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'",
        .string_prefixes = {"l", "u", "u8"},
        .preprocessor = true,
        .keywords = words(kCKeywords),
        .types = words(kCTypes),
    };
}

// Also stands in for Objective-C and CUDA, by alias and by extension. `R` is missing from the
// string prefixes because `delimited_raw_strings` covers `R"tag(text)tag"`, whose end depends on
// its tag and not on the next quote. The C words come in through the shared lists, so only what
// C++ adds is written out.
Lang cpp_lang()
{
    return {
        .name = "cpp",
        .aliases = {"c++", "cxx", "cc", "hpp", "hxx", "hh", "objc", "objective-c", "cuda"},
        .extensions = {".cpp", ".cc", ".cxx", ".c++", ".hpp", ".hh", ".hxx", ".h", ".ipp", ".inl", ".tpp",
                       ".cu", ".m", ".mm"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'",
        .string_prefixes = {"l", "u", "u8"},
        .delimited_raw_strings = true,
        .preprocessor = true,
        .keywords = words("and and_eq asm bitand bitor catch class co_await co_return co_yield compl "
                          "concept const_cast consteval constinit decltype delete dynamic_cast explicit "
                          "export final friend import module mutable namespace new noexcept not not_eq "
                          "operator or or_eq override private protected public reinterpret_cast requires "
                          "static_cast template this throw try typeid typename using virtual xor xor_eq",
                          kCKeywords),
        .types = words("map optional std string string_view vector", kCTypes),
    };
}

// With `capitalized_types` a name like `List` counts as a type by its shape, so the type list
// needs just the lower-case built-in names such as `int` and `string`.
Lang csharp_lang()
{
    return {
        .name = "csharp",
        .aliases = {"c#", "cs"},
        .extensions = {".cs"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'",
        .preprocessor = true,
        .capitalized_types = true,
        .keywords = words("abstract as async await base break case catch checked class const continue "
                          "default delegate do else enum event explicit extern false finally fixed for "
                          "foreach get goto if implicit in interface internal is lock namespace new null "
                          "operator out override params private protected public readonly record ref "
                          "return sealed set sizeof stackalloc static struct switch this throw true try "
                          "typeof unchecked unsafe using var virtual volatile when where while yield"),
        .types = words("bool byte char decimal double dynamic float int long object sbyte short string "
                       "uint ulong ushort void"),
    };
}

// Has no aliases, so its name is the one tag that finds it. The primitive types are listed because
// their lower-case names escape the `capitalized_types` rule.
Lang java_lang()
{
    return {
        .name = "java",
        .extensions = {".java"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'",
        .triple_quotes = true,
        .annotations = true,
        .capitalized_types = true,
        .keywords = words("abstract assert break case catch class const continue default do else enum "
                          "extends false final finally for goto if implements import instanceof interface "
                          "native new null package permits private protected public record return sealed "
                          "static strictfp super switch synchronized this throw throws transient true try "
                          "var volatile while yield"),
        .types = words("boolean byte char double float int long short void"),
    };
}

Lang kotlin_lang()
{
    return {
        .name = "kotlin",
        .aliases = {"kt", "kts"},
        .extensions = {".kt", ".kts"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .nested_comments = true,
        .quotes = "\"'",
        .triple_quotes = true,
        .annotations = true,
        .capitalized_types = true,
        .keywords = words("abstract as break by catch class companion constructor continue data do else "
                          "enum false finally for fun if import in init inline interface internal is "
                          "lateinit null object open override package private protected public return "
                          "sealed super suspend this throw true try typealias typeof val var when while"),
    };
}

// An apostrophe opens no string in Swift, so it is left out of `quotes`. Keywords match by exact
// case here, which is why both `Self` and `self` are listed.
Lang swift_lang()
{
    return {
        .name = "swift",
        .extensions = {".swift"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .nested_comments = true,
        .quotes = "\"",
        .triple_quotes = true,
        .annotations = true,
        .capitalized_types = true,
        .keywords = words("Self any as associatedtype async await break case catch class continue default "
                          "defer deinit do else enum extension fallthrough false fileprivate for func "
                          "guard if import in init inout internal is let mutating nil open operator "
                          "override private protocol public repeat rethrows return self some static "
                          "struct subscript super switch throw throws true try typealias var weak where "
                          "while"),
    };
}

// Comments nest as in Kotlin, but the apostrophe is a quote here, for character literals such as
// `'a'`.
Lang scala_lang()
{
    return {
        .name = "scala",
        .extensions = {".scala", ".sc"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .nested_comments = true,
        .quotes = "\"'",
        .triple_quotes = true,
        .annotations = true,
        .capitalized_types = true,
        .keywords = words("abstract case catch class def do else enum extends false final finally for "
                          "given if implicit import lazy match new null object override package private "
                          "protected return sealed super then this throw trait true try type using val "
                          "var while with yield"),
    };
}

// The prefix "r" marks a raw string such as `r'\d'`. The type list holds the lower-case built-ins;
// `String` or `List` is recognized by its capital.
Lang dart_lang()
{
    return {
        .name = "dart",
        .extensions = {".dart"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'",
        .string_prefixes = {"r"},
        .triple_quotes = true,
        .annotations = true,
        .capitalized_types = true,
        .keywords = words("abstract as assert async await break case catch class const continue default "
                          "do else enum export extends extension factory false final finally for if "
                          "implements import in is late library mixin new null on part required rethrow "
                          "return static super switch this throw true try var void while with yield"),
        .types = words("bool double dynamic int num"),
    };
}

// The dollar sign is given twice because the two fields rule different places: `ident_start_chars`
// lets `$el` begin with it, and `ident_chars` lets `a$b` contain it. The backtick is a quote for
// template literals.
Lang javascript_lang()
{
    return {
        .name = "javascript",
        .aliases = {"js", "jsx", "mjs", "cjs", "node"},
        .extensions = {".js", ".mjs", ".cjs", ".jsx"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'`",
        .ident_chars = "$",
        .ident_start_chars = "$",
        .keywords = words(kJavaScriptKeywords),
    };
}

// Extends the JavaScript keywords with its own. Unlike the JavaScript entry it sets `annotations`,
// for decorators such as `@Component`, and `capitalized_types`, for the names of classes and
// interfaces.
Lang typescript_lang()
{
    return {
        .name = "typescript",
        .aliases = {"ts", "tsx"},
        .extensions = {".ts", ".tsx", ".mts", ".cts"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'`",
        .annotations = true,
        .ident_chars = "$",
        .ident_start_chars = "$",
        .capitalized_types = true,
        .keywords = words("abstract as declare enum implements infer interface is keyof namespace private "
                          "protected public readonly satisfies type",
                          kJavaScriptKeywords),
        .types = words("any bigint boolean never number object string symbol unknown"),
    };
}

// The backtick stands in both quote fields: `quotes` makes it open a string, and `verbatim_quotes`
// makes a backslash inside an ordinary character. Text that ends in a backslash just before the
// closing backtick therefore still ends there.
Lang go_lang()
{
    return {
        .name = "go",
        .aliases = {"golang"},
        .extensions = {".go"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'`",
        .verbatim_quotes = "`",
        .keywords = words("break case chan const continue default defer else fallthrough false for func "
                          "go goto if import interface iota map nil package range return select struct "
                          "switch true type var"),
        .types = words("any bool byte complex128 complex64 error float32 float64 int int16 int32 int64 "
                       "int8 rune string uint uint16 uint32 uint64 uint8 uintptr"),
    };
}

// The prefixes "b" and "c" cover `b"text"` and `c"text"`; "r" is absent because `hash_raw_strings`
// handles the raw form, where the closing quote must be followed by as many "#" as the opening
// had.
Lang rust_lang()
{
    return {
        .name = "rust",
        .aliases = {"rs"},
        .extensions = {".rs"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .nested_comments = true,
        .quotes = "\"'",
        .string_prefixes = {"b", "c"},
        .multiline_strings = true,
        .hash_raw_strings = true,
        .attributes = true,
        .capitalized_types = true,
        .keywords = words("Self as async await break const continue crate dyn else enum extern false fn "
                          "for if impl in let loop match mod move mut pub ref return self static struct "
                          "super trait true type union unsafe use where while yield"),
        .types = words("bool char f32 f64 i128 i16 i32 i64 i8 isize str u128 u16 u32 u64 u8 usize"),
    };
}

// Two-letter prefixes are listed in both orders, "rb" and "br", since Python accepts either.
// Capital forms need no entry, as prefixes are given in lower case. `None`, `True` and `False`
// keep their capitals because keywords match by exact case here.
Lang python_lang()
{
    return {
        .name = "python",
        .aliases = {"py", "python3", "py3", "pyw", "sage", "bazel", "starlark", "bzl"},
        .extensions = {".py", ".pyw", ".pyi", ".bzl", ".star"},
        .line_comments = {"#"},
        .quotes = "\"'",
        .string_prefixes = {"r", "b", "f", "u", "rb", "br", "fr", "rf"},
        .triple_quotes = true,
        .annotations = true,
        .keywords = words("False None True and as assert async await break case class continue def del "
                          "elif else except finally for from global if import in is lambda match nonlocal "
                          "not or pass raise return self try while with yield"),
        .types = words("bool bytes dict float int list object set str tuple type"),
    };
}

// The pair `=begin` and `=end` is treated as a block comment like any other. The backtick is a
// quote for shell commands, and `capitalized_types` catches class and module names, which Ruby
// requires to begin with a capital.
Lang ruby_lang()
{
    return {
        .name = "ruby",
        .aliases = {"rb"},
        .extensions = {".rb", ".rake", ".gemspec"},
        .line_comments = {"#"},
        .block_comments = {{"=begin", "=end"}},
        .quotes = "\"'`",
        .multiline_strings = true,
        .capitalized_types = true,
        .keywords = words("BEGIN END alias and attr_accessor attr_reader begin break case class def "
                          "defined? do else elsif end ensure false for if in module next nil not or "
                          "private puts redo require rescue retry return self super then true undef "
                          "unless until when while yield"),
    };
}

// Without `hash_needs_blank`, the "#" in `$#list`, which gives the last index of an array, would
// turn the rest of the line into a comment.
Lang perl_lang()
{
    return {
        .name = "perl",
        .aliases = {"pl", "pm"},
        .extensions = {".pl", ".pm", ".t"},
        .line_comments = {"#"},
        .hash_needs_blank = true,
        .quotes = "\"'",
        .verbatim_quotes = "'",
        .multiline_strings = true,
        .keywords = words("and do else elsif eval for foreach if last local my next no not or our package "
                          "print redo require return sub undef unless until use while"),
    };
}

// Either of two markers opens a line comment. The dollar sign may begin a word, so `$class` is one
// word and is not taken for the keyword `class`. Keywords have to be written in lower case here,
// because `case_insensitive` expects that form in order to match `ECHO` as well as `echo`.
Lang php_lang()
{
    return {
        .name = "php",
        .extensions = {".php"},
        .line_comments = {"//", "#"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'",
        .multiline_strings = true,
        .ident_chars = "$",
        .ident_start_chars = "$",
        .case_insensitive = true,
        .keywords = words("abstract and array as break case catch class clone const continue declare "
                          "default do echo else elseif empty enum extends false final finally fn for "
                          "foreach function global if implements include instanceof interface isset match "
                          "namespace new null or print private protected public readonly require "
                          "require_once return static switch throw trait true try unset use var while "
                          "yield"),
    };
}

// A hyphen may continue a word but not begin one: `read-only` is a single word and not the keyword
// `read`, while the hyphen of `-f` stays outside the word. Single quotes are verbatim, so `'a\'`
// is a complete string. Entries such as ".bashrc" are whole file names that happen to begin with a
// dot.
Lang shell_lang()
{
    return {
        .name = "shell",
        .aliases = {"sh", "bash", "zsh", "ksh", "console", "shellscript", "ebuild"},
        .extensions = {".sh", ".bash", ".zsh", ".ksh", ".bashrc", ".profile", ".zshrc", ".ebuild"},
        .line_comments = {"#"},
        .hash_needs_blank = true,
        .quotes = "\"'`",
        .verbatim_quotes = "'",
        .multiline_strings = true,
        .ident_chars = "-",
        .keywords = words("break case cd continue declare do done echo elif else esac eval exec exit "
                          "export fi for function if in local printf read readonly return select set "
                          "shift source test then time trap unset until while"),
    };
}

// No block comment is listed because `long_brackets` provides it: `[[text]]` alone is a string,
// and the same brackets right after `--` are a comment.
Lang lua_lang()
{
    return {
        .name = "lua",
        .extensions = {".lua"},
        .line_comments = {"--"},
        .quotes = "\"'",
        .long_brackets = true,
        .keywords = words("and break do else elseif end false for function goto if in local nil not or "
                          "repeat return self then true until while"),
    };
}

// The apostrophe is a word character and not a quote, so `foldl'` is one word and opens no string
// that would swallow the code after it.
Lang haskell_lang()
{
    return {
        .name = "haskell",
        .aliases = {"hs"},
        .extensions = {".hs", ".lhs"},
        .line_comments = {"--"},
        .block_comments = {{"{-", "-}"}},
        .nested_comments = true,
        .quotes = "\"",
        .ident_chars = "'",
        .capitalized_types = true,
        .keywords = words("as case class data default deriving do else forall foreign hiding if import in "
                          "infix infixl infixr instance let module newtype of qualified then type where"),
    };
}

// Punctuation is allowed in words so that `let*`, `set!` and `list->vector` stay whole; otherwise
// `let*` would be marked as `let` followed by a stray sign. The starting set leaves out "." and
// "#", which may therefore continue a word but not begin it. The apostrophe is no quote, as it
// marks quoted data, as in `'(a b)`, and has no partner.
Lang lisp_lang()
{
    return {
        .name = "lisp",
        .aliases = {"scheme", "elisp", "emacs-lisp", "clojure", "clj", "racket", "common-lisp", "cl",
                    "fennel", "qss", "sexp"},
        .extensions = {".el", ".scm", ".lisp", ".lsp", ".cl", ".clj", ".cljs", ".edn", ".rkt", ".fnl",
                       ".qss"},
        .line_comments = {";"},
        .block_comments = {{"#|", "|#"}},
        .nested_comments = true,
        .quotes = "\"",
        .multiline_strings = true,
        .ident_chars = "-?!*+<>=/:.%&^~#",
        .ident_start_chars = "-?!*+<>=/:%&^~",
        .digit_led_words = true,
        .keywords = words("#f #t and begin case cond def defclass defconst defcustom define defmacro "
                          "defmethod defn defparameter defstruct defun defvar do else fn fonts if inherit "
                          "lambda let let* letrec loop nil not ns or page progn provide quote require "
                          "role set! setf setq stylesheet t unless use-package when"),
    };
}

// A single apostrophe belongs to names such as `foldl'` and is not in `quotes`; a doubled one
// opens a string through `indented_strings`. The two rules share a character, so a change to
// either should be tried against both.
Lang nix_lang()
{
    return {
        .name = "nix",
        .extensions = {".nix"},
        .line_comments = {"#"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"",
        .multiline_strings = true,
        .indented_strings = true,
        .ident_chars = "-'",
        .digit_led_words = true,
        .keywords = words("assert builtins else false if import in inherit let null or rec then true with"),
    };
}

// The block opener `#[[` begins with the line marker `#`. A lexer that tried the line marker first
// would end such a comment at the end of its first line. Commands match in any case, so
// `ADD_LIBRARY` is found by its lower-case entry.
Lang cmake_lang()
{
    return {
        .name = "cmake",
        .extensions = {".cmake"},
        .line_comments = {"#"},
        .block_comments = {{"#[[", "]]"}},
        .quotes = "\"",
        .multiline_strings = true,
        .case_insensitive = true,
        .keywords = words("add_custom_command add_custom_target add_executable add_library "
                          "add_subdirectory add_test break cmake_minimum_required configure_file continue "
                          "else elseif endforeach endfunction endif endmacro endwhile file find_package "
                          "foreach function get_filename_component if include include_directories install "
                          "list macro math message option pkg_check_modules project return set string "
                          "target_compile_definitions target_compile_options target_include_directories "
                          "target_link_libraries target_sources unset while"),
    };
}

// The separator is a set of two characters and not the operator `:=`. The colon ends the target in
// `all: main.o`, and the equals sign ends the variable in `CC = gcc`. Recipe lines are exempt
// through `make_recipes`; without it `FOO` in a tabbed `FOO=1 ./run` would pass for a key. No
// quotes are set, so an apostrophe in a recipe opens no string.
Lang make_lang()
{
    return {
        .name = "make",
        .aliases = {"makefile", "mk", "gnumake"},
        .extensions = {".mk", ".mak"},
        .line_comments = {"#"},
        .key_separator = ":=",
        .make_recipes = true,
        .keywords = words(".PHONY define else endef endif export ifdef ifeq ifndef ifneq include override "
                          "unexport vpath"),
    };
}

// Instructions are listed in lower case although they are usually written as `FROM` or `RUN`;
// `case_insensitive` makes both forms match.
Lang dockerfile_lang()
{
    return {
        .name = "dockerfile",
        .aliases = {"docker", "containerfile"},
        .extensions = {".dockerfile"},
        .line_comments = {"#"},
        .quotes = "\"'",
        .case_insensitive = true,
        .keywords = words("add arg as cmd copy entrypoint env expose from healthcheck label maintainer "
                          "onbuild run shell stopsignal user volume workdir"),
    };
}

// A backslash is an ordinary character in both kinds of quotes, so `'C:\'` is a complete string.
// If it were read as an escape, the string would run on into the statements after it. The words in
// both lists must stay in lower case so that `SELECT` and `VARCHAR` match.
Lang sql_lang()
{
    return {
        .name = "sql",
        .aliases = {"sqlite", "postgresql", "psql", "mysql", "plsql"},
        .extensions = {".sql"},
        .line_comments = {"--"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"'",
        .verbatim_quotes = "'\"",
        .multiline_strings = true,
        .case_insensitive = true,
        .keywords = words("add all alter and as asc autoincrement avg begin between by case check "
                          "coalesce column commit conflict constraint count create cross default delete "
                          "desc distinct do drop else end exists false foreign from full group having if "
                          "in index inner insert into is join key left like limit max min not nothing "
                          "null offset on or order outer pragma primary references replace returning "
                          "right rollback rowid select set sum table then transaction trigger true union "
                          "unique update values view when where with without"),
        .types = words("bigint blob boolean char date double float int integer numeric real serial "
                       "smallint text timestamp varchar"),
    };
}

// Comments are allowed for the sake of the dialects among the aliases, such as "jsonc". A string
// is told apart as a key by the colon after it, not by its place on the line, so several keys on
// one line are recognized.
Lang json_lang()
{
    return {
        .name = "json",
        .aliases = {"jsonc", "json5", "geojson"},
        .extensions = {".json", ".jsonc", ".json5", ".geojson"},
        .line_comments = {"//"},
        .block_comments = {{"/*", "*/"}},
        .quotes = "\"",
        .json_keys = true,
        .keywords = words("false null true"),
    };
}

// The colon alone does not make a key, because `yaml_items` asks for a blank after it: `time:
// 10:30` has the key `time`, and the colon inside `10:30` ends nothing. `hash_needs_blank`
// likewise keeps `a#b` one value. Matching is by exact case, so `True` and `true` are separate
// entries.
Lang yaml_lang()
{
    return {
        .name = "yaml",
        .aliases = {"yml"},
        .extensions = {".yaml", ".yml"},
        .line_comments = {"#"},
        .hash_needs_blank = true,
        .quotes = "\"'",
        .verbatim_quotes = "'",
        .key_separator = ":",
        .yaml_items = true,
        .keywords = words("False Null True false no null off on true yes ~"),
    };
}

// Single-quoted strings are literal, so a path such as `'C:\dir\'` ends at its second apostrophe.
// Keys end at "=", and a line such as `[package]` is a section header instead.
Lang toml_lang()
{
    return {
        .name = "toml",
        .extensions = {".toml"},
        .line_comments = {"#"},
        .quotes = "\"'",
        .verbatim_quotes = "'",
        .triple_quotes = true,
        .key_separator = "=",
        .section_headers = true,
        .keywords = words("false true"),
    };
}

// Sets no quotes, so the apostrophe in a value such as `don't` opens no string. The other entries
// with sections or keys by line start differ here: two characters open comments, "#" and ";".
Lang ini_lang()
{
    return {
        .name = "ini",
        .aliases = {"cfg", "conf", "properties", "desktop", "systemd", "gitconfig", "editorconfig"},
        .extensions = {".ini", ".cfg", ".properties", ".desktop", ".service", ".socket", ".timer",
                       ".editorconfig", ".gitconfig"},
        .line_comments = {"#", ";"},
        .key_separator = "=",
        .section_headers = true,
        .keywords = words("false no true yes"),
    };
}

/// The tag without what web pages put before the name of a language.
std::string_view without_class_prefix(std::string_view tag)
{
    // At most one prefix goes, since the loop stops at the first that fits: "lang-source-js"
    // becomes "source-js". None of the prefixes begins with another, so their order does not
    // matter. They are in lower case, which is why `find_lang` lowers the tag before calling this.
    for (const std::string_view prefix :
         {"language-", "lang-", "highlight-source-", "source-", "sourcecode-", "brush:"})
        if (consume_prefix(tag, prefix))
            break;
    // May begin with a blank, as "brush: js" leaves " js"; the caller trims it again.
    return tag;
}

}  // namespace

// The table is built on the first call, and the language guarantees that this happens once even if
// several threads arrive together. The array takes its length from the list, so a builder that is
// not named there is left out of the table.
std::span<const Lang> languages()
{
    // Never destroyed: work apart from the window's thread may still read it as the process exits.
    static const auto& kLanguages = *new std::array{
        c_lang(),       cpp_lang(),  csharp_lang(),     java_lang(),       kotlin_lang(), swift_lang(),
        scala_lang(),   dart_lang(), javascript_lang(), typescript_lang(), go_lang(),     rust_lang(),
        python_lang(),  ruby_lang(), perl_lang(),       php_lang(),        shell_lang(),  lua_lang(),
        haskell_lang(), lisp_lang(), nix_lang(),        cmake_lang(),      make_lang(),   dockerfile_lang(),
        sql_lang(),     json_lang(), yaml_lang(),       toml_lang(),       ini_lang(),
    };
    // The entries never move or go away, so the span, and a pointer to one of its elements, may be
    // kept for as long as the process runs.
    return kLanguages;
}

// Matches whole names and aliases after normalizing the tag: "Language-JS" becomes "language-js",
// then "js", an alias of JavaScript, and "python {.numberLines}" is cut to "python".
const Lang* find_lang(std::string_view tag)
{
    // Has to be a named local: `name` below is a view into this string, and would dangle if the
    // lowered copy were a temporary.
    const std::string lowered = ascii_lower(trimmed(tag));
    // The second trim must come before the cut. For "brush: js" the prefix leaves " js", and
    // cutting that at its first blank would give an empty name.
    const std::string_view name = before_any(trimmed(without_class_prefix(lowered)), " \t,{");
    // The order of the table decides nothing here, because no name or alias occurs twice; a
    // duplicate would make the later entry unreachable by that tag.
    for (const Lang& lang : languages())
        if (name == lang.name || is_one_of(name, lang.aliases))
            return &lang;
    // Reached for an empty or unknown tag. An extension without its dot is not enough either: "ts"
    // is an alias of TypeScript, but "mts" appears just among the extensions and gives null.
    return nullptr;
}

}  // namespace quorvel
