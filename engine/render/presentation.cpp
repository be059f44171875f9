/*
 * Holds one process-wide record that the frame loop writes through Begin, SetPresents,
 * TakeDrawCalls and End, and that other code reads. Begin and End bracket a session, and draw
 * calls are counted only between them.
 */
#include "engine/render/presentation.h"

#include <utility>

namespace bw {

namespace {

struct PresentationState {
    bool presents = true;
    uint64_t session = 0;
    // Survives End, so sessions number 1, 2, 3 and a finished one's number is not handed out
    // again.
    uint64_t lastSession = 0;
    glm::ivec2 requestedSize{540, 960};
    int drawCalls = 0;
    Presentation::InterfaceDrawer interfaceDrawer;
};

PresentationState& State() {
    // Built on first use, so callers do not depend on static initialisation order.
    static PresentationState state;
    return state;
}

}  // namespace

bool Presentation::Presents() { return State().presents; }

uint64_t Presentation::Session() { return State().session; }

glm::ivec2 Presentation::RequestedSize() { return State().requestedSize; }

void Presentation::SetInterfaceDrawer(InterfaceDrawer drawer) { State().interfaceDrawer = std::move(drawer); }

const Presentation::InterfaceDrawer& Presentation::Interface() { return State().interfaceDrawer; }

void Presentation::AddDrawCalls(int count) {
    if (State().session != 0) {
        State().drawCalls += count;
    }
}

void Presentation::Begin(glm::ivec2 requestedSize) {
    PresentationState& state = State();
    state.session = ++state.lastSession;
    state.requestedSize = requestedSize;
    state.presents = false;
    state.drawCalls = 0;
}

void Presentation::SetPresents(bool presents) { State().presents = presents; }

int Presentation::TakeDrawCalls() { return std::exchange(State().drawCalls, 0); }

void Presentation::End() {
    PresentationState& state = State();
    // The interface drawer and requested size are kept; only session, presenting and count reset.
    state.session = 0;
    state.presents = true;
    state.drawCalls = 0;
}

}  // namespace bw
