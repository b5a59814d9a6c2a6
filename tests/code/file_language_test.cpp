/*
 * Checks how a language is found from a fence tag, a file name or a script's first line. Tags go
 * through code_language; paths go through source_language, which looks at the text when the name
 * settles nothing. An empty answer means that no language was recognised.
 */
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include "code/file_language.h"
#include "code/language_table.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

using Cases = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Looks up each alias and extension in the table and expects its own language back, so an entry
// claimed by two languages fails for one of them.
TEST(FileLanguage, NoLanguageHidesAnother)
{
    for (const Lang& lang : languages()) {
        for (const std::string_view alias : lang.aliases)
            EXPECT_EQ(code_language(alias), lang.name);
        for (const std::string_view extension : lang.extensions)
            EXPECT_EQ(source_language(concat({"a", extension}), ""), lang.name);
    }
}

// Case and outer spaces are ignored, and a single prefix is taken off: "lang-lang-c" leaves
// "lang-c", which names nothing.
TEST(FileLanguage, ReadsTheTagsOfFencesAndPages)
{
    for (const auto& [tag, language] : Cases{{"C#", "csharp"},
                                             {" language-js ", "javascript"},
                                             {"brush: php", "php"},
                                             {"sourcecode-c", "c"},
                                             {"python {.numberLines}", "python"},
                                             {"js,linenums", "javascript"},
                                             {"lang-lang-c", ""},
                                             {"brush:", ""},
                                             {"{.python}", ""},
                                             {"", ""}})
        EXPECT_EQ(code_language(tag), language) << tag;
}

// A query or fragment is cut off before the extension is read, yet the "#" in the directory "C#"
// must not count as a fragment. A leading dot starts no extension, so ".py" gives nothing.
TEST(FileLanguage, KnowsAFileByItsName)
{
    for (const auto& [path, language] : Cases{{"GNUmakefile", "make"},
                                              {"Dockerfile.dev", "dockerfile"},
                                              {".bash_profile", "shell"},
                                              {"x.PY", "python"},
                                              {"a.h", "cpp"},
                                              {"C:\\dir\\x.rs", "rust"},
                                              {"a.cpp#frag", "cpp"},
                                              {"/src/C#/main.cs", "csharp"},
                                              {"https://x/b.c?from=/a.py", "c"},
                                              {"a.tar.gz", ""},
                                              {".py", ""},
                                              {"README", ""}})
        EXPECT_EQ(source_language(path, ""), language) << path;
}

// The interpreter is matched with its case, after a version such as 3.9 is dropped. With env, "-S"
// is skipped, but "-u X ruby" finds nothing.
TEST(FileLanguage, KnowsAScriptWithoutAnExtensionByItsInterpreter)
{
    for (const auto& [text, language] : Cases{{"#!/bin/bash -e\nx", "shell"},
                                              {"#! /usr/bin/env -S deno run", "javascript"},
                                              {"#!/usr/bin/pypy3.9\r\n", "python"},
                                              {"#!\tperl", "perl"},
                                              {"#!/usr/bin/Python3", ""},
                                              {"#!/usr/bin/env -u X ruby", ""},
                                              {"#!/bin/", ""},
                                              {"#!\nsh", ""}})
        EXPECT_EQ(source_language(".hook", text), language) << text;
    // The name has an extension, so the first line is not consulted even though that extension
    // names no language.
    EXPECT_EQ(source_language("x.txt", "#!/bin/sh"), "");
}

}  // namespace
}  // namespace quorvel
