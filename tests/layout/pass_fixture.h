#pragma once

#include "engine_fixture.h"
#include "fixture_pass.h"
#include "layout/engine/pass.h"

namespace quorvel {

/// A pass of its own over the fixture's document, for the parts of a layout that take one.
class PassFixture : public EngineFixture {
protected:
    FixturePass fixture_pass{doc, engine, canvas.fonts()};
    flow::Pass& pass = fixture_pass.pass;
};

}  // namespace quorvel
