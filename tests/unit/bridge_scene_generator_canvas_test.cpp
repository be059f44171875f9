// Composing the interface from scenes/canvas/-like folders: includes put a file's objects in
// place, pieces expand with their parameters (whole values keep their type, a null leaves its
// field out, nested uses pass parameters on), and every mistake is named by file, object path
// and field.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "construction/bridge_scene_generator.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// A canvas folder of its own for each test, removed afterwards.
class CanvasFolder {
public:
    // Each map entry becomes one file directly in the folder, its key the file name and its value
    // the text. No subfolders are made, so a key with a slash in it would have no directory to be
    // written to. The temporary stream closes at the end of its statement, so the text is on disk
    // before Compose() reads it.
    explicit CanvasFolder(const std::map<std::string, std::string>& files) {
        static int count = 0;
        // The process id keeps test processes running at the same time apart, and the counter
        // keeps folders within one process apart. The counter matters even inside a single test,
        // since the table of mistakes below makes a new folder for every case.
        dir_ = fs::path(::testing::TempDir()) /
               ("bw_canvas_" + std::to_string(::getpid()) + "_" + std::to_string(count++));
        fs::create_directories(dir_);
        for (const auto& [name, text] : files) std::ofstream(dir_ / name) << text;
    }
    ~CanvasFolder() { fs::remove_all(dir_); }

    // Mistakes in the files come out as an exception, not as a return value. The table of mistakes
    // catches it; in the other tests it escapes and fails the test.
    json Compose() const { return BridgeSceneGenerator::ComposeCanvas(dir_); }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
};

// The root that includes screen.json under one Canvas object.
constexpr const char* kRoot = R"({"objects": [{"name": "Canvas", "children": [{"include": "screen.json"}]}]})";

// A button with an icon, as pieces.json defines it for most cases below.
constexpr const char* kButtonPiece = R"({"pieces": {"button": {
    "parameters": ["name", "icon"],
    "defaults": {"active": null},
    "object": {"name": "${name}", "components": [{"type": "UiImage", "color": "#FFFFFF"}],
               "children": [{"name": "Icon", "components": [{"type": "UiImage", "sprite": "${icon}"}]}],
               "active": "${active}"}}}})";

// The screen with a Title and then the given object under Canvas/Panel.
std::string Screen(const std::string& second) {
    // The argument is pasted as raw JSON after the Title, so what it describes starts at index 1
    // of the Panel's children. It may hold several objects separated by commas, which then take
    // indices 1, 2 and so on. It must not be empty, because the comma after the Title would then
    // leave invalid JSON.
    return R"({"objects": [{"name": "Panel", "children": [{"name": "Title"}, )" + second + "]}]}";
}

// Follows the shape of kRoot and Screen(): the first object is Canvas, and its first child is the
// Panel that the include put there. The result refers into the argument, and callers pass the
// temporary from Compose(), so they must copy what they need into a json value within the same
// statement. Binding a reference instead would leave it dangling. The path has to exist, as the
// const operator[] adds no missing keys.
const json& Panel(const json& canvas) {
    return canvas["objects"][0]["children"][0];
}

// The piece uses parameters in both ways. "${x}" is a whole value, so the number 20.0 goes in as a
// number, and "${rect}" puts a complete component into the array. "tab ${index} of ${name}" is
// text with parts, so the integer 3 is written out and gives "tab 3 of Slider".
TEST(CanvasComposition, WholeValuesKeepTheirTypeAndPartsOfStringsTakeTheText) {
    const CanvasFolder folder({{"canvas.json", kRoot},
                               {"pieces.json", R"({"pieces": {"bar": {
        "parameters": ["name", "x", "width", "rect", "index", "clicks"],
        "object": {"name": "${name}",
                   "components": ["${rect}", {"type": "UiButton", "onClick": "${clicks}"},
                                  {"type": "UiProgressBar", "fillImage": "Canvas/Panel/${name}/Fill",
                                   "label": "tab ${index} of ${name}"}],
                   "position": ["${x}", "${width}", 0]}}}})"},
                               {"screen.json", Screen(R"({"use": "bar", "with": {
        "name": "Slider", "x": 20.0, "width": 400, "index": 3,
        "rect": {"type": "UiRect", "sizeDelta": [0, 30]},
        "clicks": [{"call": "BridgeCanvasMain.Open", "argument": true}]}})")}});

    const json slider = Panel(folder.Compose())["children"][1];
    // The dumped texts are compared because json equality treats 20.0 and 20 as equal, while their
    // dumps differ. Parsing the expected text first evens out its line breaks and spaces.
    EXPECT_EQ(slider.dump(), json::parse(R"({"name": "Slider",
        "components": [{"type": "UiRect", "sizeDelta": [0, 30]},
                       {"type": "UiButton", "onClick": [{"call": "BridgeCanvasMain.Open", "argument": true}]},
                       {"type": "UiProgressBar", "fillImage": "Canvas/Panel/Slider/Fill", "label": "tab 3 of Slider"}],
        "position": [20.0, 400, 0]})").dump())
        << "20.0 stays a float and 400 an integer, so the written scene does not change";
}

// The badge stands for an array element and active for a field, so both ways of leaving something
// out are covered. The first use gives neither and falls back on the null defaults. The second
// gives active as false, which is a value like another and must not be taken for a missing one.
TEST(CanvasComposition, ANullParameterLeavesOutTheFieldOrElementItStandsFor) {
    const CanvasFolder folder({{"canvas.json", kRoot},
                               {"pieces.json", R"({"pieces": {"row": {
        "parameters": ["name"],
        "defaults": {"badge": null, "active": null},
        "object": {"name": "${name}", "children": [{"name": "Icon"}, "${badge}"], "active": "${active}", "layer": "UI"}}}})"},
                               {"screen.json", Screen(R"({"use": "row", "with": {"name": "Plain"}}, {"use": "row", "with": {
        "name": "Hidden", "active": false, "badge": {"name": "Badge"}}})")}});

    const json panel = Panel(folder.Compose());
    EXPECT_EQ(panel["children"][1].dump(), R"({"name":"Plain","children":[{"name":"Icon"}],"layer":"UI"})");
    // Here active must come between children and layer, where the piece has it. ordered_json keeps
    // the order of insertion, so the dump shows a field that was added at the end instead.
    EXPECT_EQ(panel["children"][2].dump(),
              R"({"name":"Hidden","children":[{"name":"Icon"},{"name":"Badge"}],"active":false,"layer":"UI"})")
        << "a field set keeps its place among the others";
}

// Both pieces have a parameter called icon, so the inner use must be filled from the team's values
// before the button's own object is expanded. With icon "beam", the first button receives "beam"
// and the second, through "power_${icon}", receives "power_beam".
TEST(CanvasComposition, NestedUsesPassOnTheOuterPiecesParameters) {
    const CanvasFolder folder({{"canvas.json", kRoot},
                               {"pieces.json", kButtonPiece},
                               {"team.json", R"({"pieces": {"team": {
        "parameters": ["team", "icon"],
        "object": {"name": "${team}Content", "children": [
            {"use": "button", "with": {"name": "${team}Workers", "icon": "${icon}"}},
            {"use": "button", "with": {"name": "${team}Power", "icon": "power_${icon}", "active": false}}]}}}})"},
                               {"screen.json", Screen(R"({"use": "team", "with": {"team": "Red", "icon": "beam"}})")}});

    const json content = Panel(folder.Compose())["children"][1];
    EXPECT_EQ(content["name"], "RedContent");
    // ASSERT ends the test here when the count is wrong, because the lines below index both
    // children without any check.
    ASSERT_EQ(content["children"].size(), 2u);
    EXPECT_EQ(content["children"][0]["name"], "RedWorkers");
    EXPECT_EQ(content["children"][0]["children"][0]["components"][0]["sprite"], "beam");
    // The first button is given no active, so the button piece's null default drops the field; the
    // second passes false and keeps it.
    EXPECT_FALSE(content["children"][0].contains("active"));
    EXPECT_EQ(content["children"][1]["name"], "RedPower");
    EXPECT_EQ(content["children"][1]["children"][0]["components"][0]["sprite"], "power_beam");
    EXPECT_EQ(content["children"][1]["active"], false);
}

// A single include element grows into two objects, A and B, between its neighbours, so three
// entries in the root become four children.
TEST(CanvasComposition, IncludesPutTheirFilesObjectsInPlaceAndTheRootKeepsItsTemplates) {
    const CanvasFolder folder({{"canvas.json", R"({"include_templates": ["templates/canvas_templates.json"],
        "templates": {"Toast": {"name": "Toast"}},
        "objects": [{"name": "Canvas", "children": [{"name": "First"}, {"include": "middle.json"}, {"name": "Last"}]}]})"},
                               {"middle.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})"}});

    const json canvas = folder.Compose();
    // The list is expected back unchanged. The file it names is not written to this folder, so
    // composing must not depend on finding it.
    EXPECT_EQ(canvas["include_templates"], json::array({"templates/canvas_templates.json"}));
    EXPECT_EQ(canvas["templates"]["Toast"]["name"], "Toast");
    std::vector<std::string> names;
    // Collecting the names in sequence checks the order and the number of children at once.
    for (const json& child : canvas["objects"][0]["children"]) names.push_back(child["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"First", "A", "B", "Last"}));
}

TEST(CanvasComposition, MistakesNameTheFileTheObjectPathAndTheField) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;  // over the root, kButtonPiece and a screen with a good use
        std::vector<std::string> expected;         // parts of the message, the file first
    };
    // Gives both of the button's parameters, for the cases whose mistake lies somewhere other than
    // in the use.
    const std::string good = R"({"use": "button", "with": {"name": "Ok", "icon": "check"}})";
    // The expected paths follow one convention. An element without a name of its own in its file,
    // such as a use or an include, appears by its index: the use after the Title is
    // "Canvas/Panel/[1]". Inside an expanded piece the filled-in names count, as in
    // "Canvas/Panel/Ok/Icon". A mistake in the use is reported in the screen's file, one in the
    // piece's own object in the piece's file.
    const Case cases[] = {
        {"a missing parameter, at the use",
         {{"screen.json", Screen(R"({"use": "button", "with": {"name": "Ok"}})")}},
         {"screen.json", "object \"Canvas/Panel/[1]\"", "field \"with\"", "missing parameter \"icon\" of piece \"button\""}},
        {"an unknown piece",
         {{"screen.json", Screen(R"({"use": "buton", "with": {"name": "Ok"}})")}},
         {"screen.json", "object \"Canvas/Panel/[1]\"", "field \"use\"", "unknown piece \"buton\""}},
        {"a parameter the piece does not have",
         {{"screen.json", Screen(R"({"use": "button", "with": {"name": "Ok", "icon": "check", "colour": "#FF0000"}})")}},
         {"screen.json", "object \"Canvas/Panel/[1]\"", "field \"with.colour\"", "has no parameter \"colour\""}},
        {"a parameter the piece's object uses without declaring it, in the piece's file",
         {{"pieces.json", R"({"pieces": {"button": {"parameters": ["name", "icon"],
              "object": {"name": "${name}", "children": [{"name": "Icon", "components": [{"type": "UiImage", "sprite": "${sprite}"}]}]}}}})"},
          {"screen.json", Screen(good)}},
         {"pieces.json", "object \"Canvas/Panel/Ok/Icon\"", "component \"UiImage\"", "field \"sprite\"",
          "piece \"button\" has no parameter \"sprite\""}},
        {"a parameter outside a piece",
         {{"screen.json", Screen(R"({"name": "Loose", "components": [{"type": "UiText", "text": "${label}"}]})")}},
         {"screen.json", "object \"Canvas/Panel/Loose\"", "component \"UiText\"", "field \"text\"", "outside a piece"}},
        {"an object put inside a string",
         {{"pieces.json", R"({"pieces": {"button": {"parameters": ["name", "icon"],
              "object": {"name": "${name}", "components": [{"type": "UiImage", "sprite": "icon_${icon}"}]}}}})"},
          {"screen.json", Screen(R"({"use": "button", "with": {"name": "Ok", "icon": {"sprite": "check"}}})")}},
         {"pieces.json", "object \"Canvas/Panel/Ok\"", "field \"sprite\"", "cannot stand inside a string"}},
        {"a piece that uses itself",
         {{"pieces.json", R"({"pieces": {"button": {"parameters": ["name", "icon"],
              "object": {"use": "button", "with": {"name": "${name}", "icon": "${icon}"}}}}})"},
          {"screen.json", Screen(good)}},
         {"pieces.json", "field \"use\"", "use itself"}},
        {"a piece defined in two files",
         {{"more.json", R"({"pieces": {"button": {"object": {"name": "Other"}}}})"}, {"screen.json", Screen(good)}},
         {"pieces.json", "field \"pieces.button\"", "is defined in", "more.json"}},
        {"a file whose objects are included nowhere",
         {{"screen.json", Screen(good)}, {"stray.json", R"({"objects": [{"name": "Stray"}]})"}},
         {"stray.json", "field \"objects\"", "included nowhere"}},
        {"a file included twice",
         {{"canvas.json", R"({"objects": [{"name": "Canvas", "children": [{"include": "screen.json"}, {"include": "screen.json"}]}]})"},
          {"screen.json", Screen(good)}},
         {"canvas.json", "object \"Canvas/[1]\"", "field \"include\"", "included twice"}},
        {"an unknown field in a piece",
         {{"pieces.json", R"({"pieces": {"button": {"params": ["name"], "object": {"name": "${name}"}}}})"},
          {"screen.json", Screen(good)}},
         {"pieces.json", "field \"pieces.button.params\"", "unknown field"}},
    };
    for (const Case& c : cases) {
        // All cases fail on the same few lines, so the trace adds the case's description to tell
        // which one it was.
        SCOPED_TRACE(c.what);
        // The base has no screen.json although the root includes it, so every case must bring one.
        // A case's file replaces the base file of the same name, and any other name adds a file to
        // the folder.
        std::map<std::string, std::string> files = {{"canvas.json", kRoot}, {"pieces.json", kButtonPiece}};
        for (const auto& [name, text] : c.files) files[name] = text;
        // Declared outside the try block because the handler still needs its path to build the
        // expected start of the message.
        const CanvasFolder folder(files);
        try {
            folder.Compose();
            // Reached only when composing succeeds. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "expected an error";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            // Searching backwards from position 0 can only match at the very start, so the message
            // has to begin with the full path of the file at fault and a colon. This is what tells
            // the file at fault from another one mentioned later, as when a piece is defined in
            // both pieces.json and more.json.
            EXPECT_EQ(message.rfind((folder.Dir() / c.expected.front()).string() + ":", 0), 0u) << message;
            // The other parts may stand anywhere in the message; their order is not checked.
            for (const std::string& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
        }
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The three children are the three kinds of label: a UiText alone gains the helper, one beside a
// LocalizationTextObject gains none and has its text emptied, and one that already has a helper
// stays as it is. The parent carries only an image and must not gain a helper on account of the
// labels below it.
TEST(CanvasComposition, CodeSetLabelsGetTheFontHelperAndTableLabelsLoseTheirAuthoringWords) {
    const CanvasFolder folder({{"canvas.json", kRoot},
                               {"screen.json", Screen(R"({"name": "Rows", "components": [{"type": "UiImage"}],
        "children": [
          {"name": "Amount", "components": [{"type": "UiText", "text": "12.5K"}]},
          {"name": "Word", "components": [{"type": "UiText", "text": "Seven"}, {"type": "LocalizationTextObject", "textID": 7}]},
          {"name": "Kept", "components": [{"type": "UiText"}, {"type": "LocalizationTextFontHelper", "defaultFont": "X"}]}
        ]})")}});
    const json rows = Panel(folder.Compose())["children"][1];
    // Lists the component types in order, so the comparisons also require the added helper to come
    // after the UiText.
    const auto types = [](const json& object) {
        std::vector<std::string> names;
        for (const json& component : object["components"]) names.push_back(component["type"]);
        return names;
    };
    EXPECT_EQ(types(rows), std::vector<std::string>{"UiImage"}) << "no label, no helper";
    EXPECT_EQ(types(rows["children"][0]), (std::vector<std::string>{"UiText", "LocalizationTextFontHelper"}));
    EXPECT_EQ(types(rows["children"][1]), (std::vector<std::string>{"UiText", "LocalizationTextObject"}));
    EXPECT_EQ(rows["children"][1]["components"][0]["text"], "") << "the table's text replaces the file's words";
    EXPECT_EQ(rows["children"][0]["components"][0]["text"], "12.5K") << "the code's label keeps its own";
    EXPECT_EQ(rows["children"][2]["components"].size(), 2u) << "a helper the screen gives stays the only one";
    // The font given in the file shows that the helper left there is the screen's own and not a
    // generated replacement.
    EXPECT_EQ(rows["children"][2]["components"][1]["defaultFont"], "X");

    // The objects list is empty here, so the label is reached only through the templates, and it
    // sits one level down to show that their children are covered as well.
    const CanvasFolder withTemplate(std::map<std::string, std::string>{{"canvas.json", R"({"templates": {"Floating": {"name": "Floating",
        "children": [{"name": "Text", "components": [{"type": "UiText", "text": "+5"}]}]}}, "objects": []})"}});
    const json floating = withTemplate.Compose()["templates"]["Floating"]["children"][0];
    EXPECT_EQ(types(floating), (std::vector<std::string>{"UiText", "LocalizationTextFontHelper"})) << "templates too";
}

}  // namespace
}  // namespace bw
