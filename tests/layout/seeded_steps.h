#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "engine_fixture.h"
#include "found_as_walked.h"
#include "layout/height_hints.h"
#include "style/doc_style.h"

namespace quorvel {

/// An engine that keeps what it can from one layout to the next, in the built-in style and a column of 640
/// pixels, and a document changed by seeded random steps. After each step the test checks that what was kept
/// changes nothing against a layout that keeps nothing.
class SeededSteps : public EngineFixture {
protected:
    SeededSteps()
    {
        engine.set_style(&style);
        request.height_hints = &hints;
        request.width = 640;
    }

    /// One change of the document, the style, the settings or the view.
    virtual void step() = 0;
    /// Checks the layout after the step with this number.
    virtual void check(int number) = 0;
    /// Sets what stays the same through the steps of one seed.
    virtual void begin_seed(std::uint32_t /*seed*/) {}

    /// Takes this many steps from each of four seeds, checking after each, and stops at the first failure.
    void run_seeds(int steps)
    {
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            random.seed(seed);
            begin_seed(seed);
            for (int number = 0; number < steps; ++number) {
                step();
                check(number);
                if (HasFatalFailure())
                    return;
            }
        }
    }

    std::size_t pick(std::size_t count)
    {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    }

    /// Keeps the document as it is, for `undo`.
    void before_edit() { history.push_back(doc); }

    void undo()
    {
        if (!history.empty()) {
            doc = history.back();
            history.pop_back();
        }
    }

    void pick_width() { request.width = std::array{520.0, 640.0, 700.0}[pick(3)]; }

    /// The layout of 500 pixels from `top` that keeps what it can, and one of the whole by an engine that
    /// keeps nothing, whose height `height` takes.
    struct KeptAndWhole {
        LayoutResult kept;
        LayoutResult whole;
    };

    KeptAndWhole lay_out_kept_and_whole()
    {
        request.viewport = {top, top + 500, 100};
        KeptAndWhole both{engine.layout(doc, request), {}};
        whole_engine.settings = engine.settings;
        whole_engine.set_style(&style);
        LayoutRequest whole = request;
        whole.height_hints = nullptr;
        whole.viewport = {};
        both.whole = whole_engine.layout(doc, whole);
        height = both.whole.height;
        expect_found_as_walked(both.kept.boxes, doc.next_id(), "a layout kept from the one before");
        return both;
    }

    DocStyle style = builtin_style();
    HeightHints hints;
    std::vector<Document> history;
    double top = 0;
    std::mt19937 random;
    /// Lays the whole document out each time, keeping nothing and with no hints.
    LayoutEngine whole_engine{canvas.fonts(), &images};
    double height = 0;
};

}  // namespace quorvel
