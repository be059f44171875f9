/*
 * Keeps named actions and text sections in one shared state and draws them, with the recent log,
 * as an ImGui overlay on a window. The registry half works at any time; Attach adds the ImGui
 * context, the event observer and the log listener, and Detach takes them away again. Window
 * events arrive through ProcessEvent, which feeds the tap detector, toggles visibility and passes
 * input on to ImGui. Draw then builds one frame from the registry and runs a pressed action only
 * once that frame is finished.
 */
#include "engine/debug/debug_console.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <SDL.h>
#include <glm/geometric.hpp>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "engine/core/log.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/window.h"

namespace bw {

// --- ThreeFingerTap ---------------------------------------------------------------------------

void ThreeFingerTap::OnFingerDown(int64_t id, glm::vec2 position, double seconds) {
    // The first finger on an empty screen opens a new gesture. Fingers that land while another is
    // still down join it, even if some have lifted in the meantime.
    if (fingers.empty()) {
        fingersInGesture = 0;
        gestureStart = seconds;
        spoiled = false;
    }
    fingers.push_back({id, position, false});
    // The peak is kept because fingers lift one by one: at the last lift the list is empty and can
    // no longer tell three fingers from two.
    fingersInGesture = std::max(fingersInGesture, static_cast<int>(fingers.size()));
}

void ThreeFingerTap::OnFingerMove(int64_t id, glm::vec2 position) {
    for (Finger& finger : fingers) {
        // Travel is the straight distance from where the finger landed, not the length of its
        // path, so small jitter does not add up. Once past the limit the whole gesture stays
        // spoiled, even if the finger comes back.
        if (finger.id == id && glm::distance(finger.start, position) > kMaxTravel) {
            finger.moved = true;
            spoiled = true;
        }
    }
}

bool ThreeFingerTap::OnFingerUp(int64_t id, double seconds) {
    auto found = std::find_if(fingers.begin(), fingers.end(), [id](const Finger& f) { return f.id == id; });
    // A lift of an unknown finger, such as one that was already down when Reset cleared the list,
    // must not complete a gesture.
    if (found == fingers.end()) {
        return false;
    }
    fingers.erase(found);
    if (!fingers.empty()) {
        return false;
    }
    // Only the last lift decides, and the time runs from the first touch to it. Three still
    // fingers with the first down at 1.0 s and the last up at 1.4 s count as a tap; up at 1.6 s
    // they do not, and neither does a gesture that reached four fingers.
    return fingersInGesture == 3 && !spoiled && seconds - gestureStart <= kMaxSeconds;
}

// gestureStart needs no reset, since the next first finger sets it before it is read.
void ThreeFingerTap::Reset() {
    fingers.clear();
    fingersInGesture = 0;
    spoiled = false;
}

// --- DebugConsole -----------------------------------------------------------------------------

namespace {

constexpr const char* kConsoleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct NamedAction {
    std::string name;
    std::function<void()> action;
};

struct Section {
    std::string title;
    DebugConsole::SectionFill fill;
};

struct ConsoleState {
    std::vector<NamedAction> actions;  // in the order they were added
    std::vector<Section> sections;     // in the order they were added
    std::vector<std::string> sectionLines;  // reused by every drawn section

    Window* window = nullptr;
    ImGuiContext* imgui = nullptr;
    int observer = 0;
    int logListener = 0;
    bool visible = false;
    bool newLogLines = false;
    ThreeFingerTap tap;
};

// Built on first use, so actions and sections can be registered even from static initialisers that
// run before main.
ConsoleState& State() {
    static ConsoleState state;
    return state;
}

// The iterator is good only until an action is added or removed, so callers use it at once and do
// not keep it.
std::vector<NamedAction>::iterator FindAction(const std::string& name) {
    auto& actions = State().actions;
    return std::find_if(actions.begin(), actions.end(), [&](const NamedAction& a) { return a.name == name; });
}

ImVec4 LogLevelColor(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return ImVec4(0.85f, 0.85f, 0.85f, 1.0f);
        case LogLevel::Warning: return ImVec4(1.0f, 0.8f, 0.3f, 1.0f);
        case LogLevel::Error: return ImVec4(1.0f, 0.4f, 0.35f, 1.0f);
    }
    return ImVec4(1, 1, 1, 1);
}

// Returns the action whose button was pressed, or an empty name.
std::string DrawActions() {
    std::string pressed;
    if (!ImGui::CollapsingHeader("Actions", ImGuiTreeNodeFlags_DefaultOpen)) {
        return pressed;
    }
    if (State().actions.empty()) {
        ImGui::TextDisabled("no actions registered");
    }
    float rowWidth = ImGui::GetContentRegionAvail().x;
    float used = 0.0f;
    for (const NamedAction& action : State().actions) {
        float width = ImGui::CalcTextSize(action.name.c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f;
        // A button joins the current row only if it fits in what is left. With a row of 300,
        // buttons of 120 and spacing of 8, the second fits (128 + 120 = 248), while the third
        // would reach 376 and starts a new row.
        if (used > 0.0f && used + width < rowWidth) {
            ImGui::SameLine();
        } else {
            used = 0.0f;
        }
        if (ImGui::Button(action.name.c_str())) {
            pressed = action.name;
        }
        used += width + ImGui::GetStyle().ItemSpacing.x;
    }
    return pressed;
}

std::vector<Section>::iterator FindSection(const std::string& title) {
    auto& sections = State().sections;
    return std::find_if(sections.begin(), sections.end(), [&](const Section& s) { return s.title == title; });
}

void DrawSections() {
    ConsoleState& state = State();
    for (const Section& section : state.sections) {
        // A collapsed section skips its fill, so its text costs nothing while folded. A fill must
        // not add or remove sections, because this loop is walking the same vector.
        if (!ImGui::CollapsingHeader(section.title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            continue;
        }
        state.sectionLines.clear();
        if (section.fill) {
            section.fill(state.sectionLines);
        }
        if (state.sectionLines.empty()) {
            ImGui::TextDisabled("nothing yet");
        }
        for (const std::string& line : state.sectionLines) {
            // Drawn unformatted, so a percent sign in the text is not taken for a format
            // specifier.
            ImGui::TextUnformatted(line.c_str());
        }
    }
}

void DrawLog() {
    if (!ImGui::CollapsingHeader("Log", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    ImGui::BeginChild("log lines", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    const auto& lines = Log::Recent();
    // Read before the lines are submitted, so it tells where the reader was before this frame's
    // new lines extend the list. One pixel of slack absorbs rounding.
    bool atBottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;

    // The clipper submits only the rows in view, which keeps a long log cheap to draw. It works
    // out positions from a single row height, so it relies on rows being equally tall.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(lines.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const LogLine& line = lines[static_cast<size_t>(i)];
            ImGui::PushStyleColor(ImGuiCol_Text, LogLevelColor(line.level));
            ImGui::TextUnformatted(line.text.c_str());
            ImGui::PopStyleColor();
        }
    }
    // Follow new lines unless the reader has scrolled up.
    if (State().newLogLines && atBottom) {
        ImGui::SetScrollHereY(1.0f);
    }
    // Cleared even when the reader has scrolled up, so returning to the bottom later does not
    // trigger a jump for old lines. While the log is folded or the console hidden, the flag stays
    // set until the next time the log is drawn.
    State().newLogLines = false;
    ImGui::EndChild();
}

}  // namespace

void DebugConsole::AddAction(std::string name, std::function<void()> action) {
    auto found = FindAction(name);
    if (found != State().actions.end()) {
        // Replacing in place keeps the action's position, so its button does not move in the
        // overlay.
        found->action = std::move(action);
        return;
    }
    State().actions.push_back({std::move(name), std::move(action)});
}

bool DebugConsole::RemoveAction(const std::string& name) {
    auto found = FindAction(name);
    if (found == State().actions.end()) {
        return false;
    }
    State().actions.erase(found);
    return true;
}

bool DebugConsole::HasAction(const std::string& name) { return FindAction(name) != State().actions.end(); }

bool DebugConsole::RunAction(const std::string& name) {
    auto found = FindAction(name);
    if (found == State().actions.end()) {
        Log::Warningf("debug console: no action \"{}\"", name);
        return false;
    }
    // A copy, so the action may add or remove actions (itself included) while it runs.
    std::function<void()> action = found->action;
    Log::Infof("debug console: {}", name);
    // An empty function would throw when called. It is skipped instead, and the run still counts
    // as successful because the name was found.
    if (action) {
        action();
    }
    return true;
}

std::vector<std::string> DebugConsole::ActionNames() {
    std::vector<std::string> names;
    for (const NamedAction& action : State().actions) {
        names.push_back(action.name);
    }
    return names;
}

void DebugConsole::RemoveAllActions() { State().actions.clear(); }

void DebugConsole::SetSection(std::string title, SectionFill fill) {
    auto found = FindSection(title);
    if (found != State().sections.end()) {
        found->fill = std::move(fill);
        return;
    }
    State().sections.push_back({std::move(title), std::move(fill)});
}

bool DebugConsole::RemoveSection(const std::string& title) {
    auto found = FindSection(title);
    if (found == State().sections.end()) {
        return false;
    }
    State().sections.erase(found);
    return true;
}

std::vector<std::string> DebugConsole::SectionTitles() {
    std::vector<std::string> titles;
    for (const Section& section : State().sections) {
        titles.push_back(section.title);
    }
    return titles;
}

// Calls the fill afresh into a local vector, so the result depends neither on the overlay being
// drawn nor on the buffer the overlay reuses. A section with an empty fill gives no lines, just
// like an unknown title.
std::vector<std::string> DebugConsole::SectionLines(const std::string& title) {
    std::vector<std::string> lines;
    auto found = FindSection(title);
    if (found != State().sections.end() && found->fill) {
        found->fill(lines);
    }
    return lines;
}

bool DebugConsole::Attach(Window& window) {
    // Attaching again first tears down the previous context and listeners, so there is at most one
    // of each.
    Detach();
    ConsoleState& state = State();

    IMGUI_CHECKVERSION();
    state.imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(state.imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    // Big enough for a thumb; ImGui's built-in font when the system has no DejaVu.
    if (std::filesystem::exists(kConsoleFont)) {
        io.Fonts->AddFontFromFileTTF(kConsoleFont, 17.0f);
    }
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.Alpha = 0.95f;
    style.FramePadding = ImVec2(10.0f, 7.0f);
    style.ItemSpacing = ImVec2(8.0f, 8.0f);
    style.ScrollbarSize = 18.0f;

    if (!ImGui_ImplSDL2_InitForOpenGL(window.SdlWindow(), window.GlContext())) {
        Log::Error("debug console: the ImGui SDL backend does not start");
        ImGui::DestroyContext(state.imgui);
        state.imgui = nullptr;
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330")) {
        Log::Error("debug console: the ImGui OpenGL backend does not start");
        // The SDL backend is already running at this point, so it is shut down before the context
        // it belongs to is destroyed.
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(state.imgui);
        state.imgui = nullptr;
        return false;
    }

    // A non-null window is what marks the console as attached. It is set only after both backends
    // have started, so a failed Attach leaves the console detached and a later Detach does
    // nothing.
    state.window = &window;
    state.observer = window.AddEventObserver([](const SDL_Event& event) { DebugConsole::ProcessEvent(event); });
    state.logListener = Log::AddListener([](const LogLine&) { State().newLogLines = true; });
    state.tap.Reset();
    return true;
}

void DebugConsole::Detach() {
    ConsoleState& state = State();
    if (state.window == nullptr) {
        return;
    }
    ImGui::SetCurrentContext(state.imgui);
    // The backends keep their data in the ImGui context, so they must shut down while it exists
    // and is current. Actions and sections are untouched and show up again after the next Attach.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(state.imgui);
    state.imgui = nullptr;
    state.window->RemoveEventObserver(state.observer);
    Log::RemoveListener(state.logListener);
    state.window = nullptr;
    state.visible = false;
}

bool DebugConsole::IsAttached() { return State().window != nullptr; }

// Logs only on a real change. Visibility can also be set while detached: nothing is drawn then,
// but the first Attach afterwards keeps the setting.
void DebugConsole::Show(bool visible) {
    if (State().visible != visible) {
        State().visible = visible;
        Log::Infof("debug console {}", visible ? "shown" : "hidden");
    }
}

void DebugConsole::Toggle() { Show(!State().visible); }

bool DebugConsole::IsVisible() { return State().visible; }

bool DebugConsole::WantsPointer() {
    // The attached check comes first because GetIO needs a live ImGui context.
    return IsAttached() && State().visible && ImGui::GetIO().WantCaptureMouse;
}

bool DebugConsole::WantsKeyboard() {
    return IsAttached() && State().visible && ImGui::GetIO().WantCaptureKeyboard;
}

void DebugConsole::ProcessEvent(const SDL_Event& event) {
    ConsoleState& state = State();
    switch (event.type) {
        case SDL_KEYDOWN:
            // Key repeats are ignored, or holding the key down would flip the console open and
            // shut.
            if (event.key.repeat == 0 &&
                (event.key.keysym.scancode == SDL_SCANCODE_GRAVE || event.key.keysym.scancode == SDL_SCANCODE_F1)) {
                Toggle();
                return;  // the toggle key is not typed into the console
            }
            break;
        case SDL_FINGERDOWN:
            // Fingers are tracked while the console is hidden too, since the tap must be able to
            // open it. SDL timestamps are in milliseconds and the detector counts in seconds.
            state.tap.OnFingerDown(static_cast<int64_t>(event.tfinger.fingerId), {event.tfinger.x, event.tfinger.y},
                                   event.tfinger.timestamp / 1000.0);
            break;
        case SDL_FINGERMOTION:
            state.tap.OnFingerMove(static_cast<int64_t>(event.tfinger.fingerId), {event.tfinger.x, event.tfinger.y});
            break;
        case SDL_FINGERUP:
            if (state.tap.OnFingerUp(static_cast<int64_t>(event.tfinger.fingerId), event.tfinger.timestamp / 1000.0)) {
                Toggle();
            }
            break;
        default: break;
    }
    // Checked after the switch, so a tap that has just toggled the console is judged by the new
    // visibility.
    if (state.window != nullptr && state.visible) {
        ImGui::SetCurrentContext(state.imgui);
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
}

void DebugConsole::Draw() {
    ConsoleState& state = State();
    if (state.window == nullptr || !state.visible) {
        return;
    }
    ImGui::SetCurrentContext(state.imgui);
    // Both backends must begin their frame before ImGui::NewFrame, which uses the display size and
    // input they provide.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Applied only the first time the window appears in this context, so the tester can move or
    // resize it afterwards. With no ini file, the placement starts over after each Attach.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.04f, display.y * 0.04f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(display.x * 0.92f, display.y * 0.6f), ImGuiCond_FirstUseEver);
    bool open = true;
    std::string pressed;
    if (ImGui::Begin("Debug console", &open)) {
        glm::ivec2 screen = PlatformServices::ScreenSize();
        ImGui::Text("Bridgewright %s  %dx%d  %.0f fps", PlatformServices::AppVersion().c_str(), screen.x, screen.y,
                    ImGui::GetIO().Framerate);
        pressed = DrawActions();
        DrawSections();
        DrawLog();
    }
    // End must match Begin even when Begin returns false for a collapsed window, so it stands
    // outside the if.
    ImGui::End();

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    // The window's close button clears the flag. Hiding goes through Show so that it is logged
    // like any other toggle.
    if (!open) {
        Show(false);
    }
    // Run after the frame: the action may change the registry the buttons were drawn from.
    if (!pressed.empty()) {
        RunAction(pressed);
    }
}

}  // namespace bw
