#pragma once
// The check registerForm makes of every design, so that a slip in a table is an error at
// start-up (and in the tests) that names the form, the control and the setting, instead of a
// setting silently dropped or a control drawn where nobody sees it. It refuses: a control or
// array element named twice, a name used for both, an array with a gap or mixed kinds, a
// setting the kind does not have (a pattern on a label, a ForeColor on a command button), a
// colour outside 0-15, and a control outside the client area unless its row says so.

#include "engine/design.h"

namespace engine {

// Throws EngineError with code Errc::BadDesign.
void checkDesign(const FormDesign& design);

}  // namespace engine
