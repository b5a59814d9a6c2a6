// Reads any bytes as a source file, in the language that the first byte picks from a file name, and lays
// out the highlighted lines.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "code/file_language.h"
#include "code/source_document.h"
#include "layout_sink.h"

namespace {

constexpr std::array<std::string_view, 12> kPaths = {
    "main.cpp", "tool.py",        "lib.rs",    "app.js",    "server.go", "build.sh",
    "Makefile", "CMakeLists.txt", "data.json", "init.lisp", "page.css",  "Main.java",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view path = kPaths[data[0] % kPaths.size()];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string language = quorvel::source_language(path, text);
    quorvel::fuzz::lay_out(quorvel::source_code_document(text, language.empty() ? "cpp" : language));
    return 0;
}
