#pragma once
// Where components find the frame loop's routine runner and delayed calls. The engine points
// this at its own; tests may point it at their own runner and calls.

namespace bw {

class RoutineRunner;
class DelayedCalls;

struct ComponentServices {
    RoutineRunner* routines = nullptr;
    DelayedCalls* delayed = nullptr;
};

// The services Component::StartRoutine and Component::Invoke use. Null members make those
// helpers log an error and do nothing.
ComponentServices& CurrentComponentServices();

}  // namespace bw
