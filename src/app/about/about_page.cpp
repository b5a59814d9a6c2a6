/*
 * Gathers the version and sections anew on each call, renders them to Markdown and shows the
 * result under the About address.
 */
#include "app/about/about_page.h"

#include "app/about/about_sections.h"
#include "app/library/generated_page.h"
#include "app/shell/app.h"
#include "foundation/version.h"

namespace quorvel::app {

void open_about_page(App& app)
{
    const AboutInfo info = {.version = std::string(version_string()),
                            .sections = about_sections(app.sdl_renderer)};
    show_generated_page(app, kAboutAddress, about_markdown(info));
}

}  // namespace quorvel::app
