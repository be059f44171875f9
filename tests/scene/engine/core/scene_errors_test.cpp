// Bad scene data fails with a message naming the file, the object, the component, the field and
// what was expected, and leaves nothing behind.

#include <gmock/gmock.h>

#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

using ::testing::HasSubstr;

// Broken scenes are loaded from files and from text built in place, and the resulting error text
// is compared with what a scene author should read. Most tests call SceneLoader directly and catch
// SceneError, while the last goes through SceneManager, where the failure becomes a false result
// and a log line. No test needs a scene to be active beforehand except that last one, which loads
// a good scene first.
class SceneErrors : public SceneTest {};

// Returns the error text, or a fixed sentence when the load succeeds, so that a missing error
// shows up as a readable mismatch. An exception of another type is not caught here and fails the
// test.
std::string LoadError(const std::string& file) {
    try {
        SceneLoader::LoadFile(file);
    } catch (const SceneError& error) {
        return error.what();
    }
    return "(loaded without error)";
}

TEST_F(SceneErrors, ABadFieldNamesFileObjectComponentFieldAndExpectation) {
    std::string file = SceneFile("bad/field_type.json");
    // The whole message is compared here, including the file path in front; the tables below check
    // only a part of each message.
    EXPECT_EQ(LoadError(file), file + ": object \"Bridge/Girders/G0\" component \"Linker\" field \"tint\": "
                                      "expected an array of 4 numbers, got \"red\"");
}

struct BadFile {
    const char* file;
    const char* message;
};

TEST_F(SceneErrors, EachKindOfBadFileIsReported) {
    const BadFile cases[] = {
        {"bad/unknown_type.json", "object \"Manager\" component \"BridgeGameManagr\": unknown component type"},
        {"bad/unknown_field.json", "object \"Manager\" component \"Linker\" field \"sped\": unknown field"},
        {"bad/unknown_object_key.json", "object \"Manager\" field \"postion\": unknown field"},
        {"bad/missing_reference.json",
         "object \"Follower\" component \"Linker\" field \"target\": no object at path \"World/Bot\""},
        {"bad/wrong_component.json",
         "object \"Watcher\" component \"Linker\" field \"recorder\": object \"World/Plain\" has no Recorder component"},
        {"bad/malformed.json", "malformed JSON at line 3, column"},
        {"bad/missing_name.json", "object \"[0]\" field \"name\": expected a name"},
        {"bad/missing_include.json", "nowhere.json: cannot open file (included by"},
        {"bad/relative_outside_template.json", "field \"target\": path \"./Arm\" is relative"},
        {"bad/no_such_file.json", "no_such_file.json: cannot open file"},
    };
    for (const BadFile& bad : cases) {
        EXPECT_THAT(LoadError(SceneFile(bad.file)), HasSubstr(bad.message)) << bad.file;
    }
}

TEST_F(SceneErrors, ABadFieldValueOfEachKindIsDescribed) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"count": 1.5})", "field \"count\": expected an integer, got 1.5"},
        {R"({"flag": "yes"})", "field \"flag\": expected true or false, got \"yes\""},
        {R"({"speed": [1]})", "field \"speed\": expected a number, got [1]"},
        {R"({"offset": [1, 2]})", "field \"offset\": expected an array of 3 numbers, got [1,2]"},
        {R"({"levels": [1, "two"]})", "field \"levels\": expected an array of integers"},
        {R"({"team": "GREEN"})", "field \"team\": expected one of \"RED\", \"BLUE\", \"YELLOW\", got \"GREEN\""},
        {R"({"price": 12})", "field \"price\": expected a whole number as text, got 12"},
        {R"({"target": 3})", "field \"target\": expected a path string or null, got 3"},
        {R"({"targets": "World"})", "field \"targets\": expected an array of paths, got \"World\""},
    };
    for (const auto& [fields, message] : cases) {
        // Splices the case's fields into a Linker entry: substr(1) drops the opening brace, so
        // {"count": 1.5} becomes {"type": "Linker", "count": 1.5}. The closing text then ends the
        // component list, the object, the object list and the document.
        std::string text = std::string(R"({"objects": [{"name": "Holder", "components": [)") +
                           R"({"type": "Linker", )" + std::string(fields).substr(1) + "]}]}";
        std::string error = "(loaded without error)";
        try {
            SceneLoader::LoadText(text, "inline.json");
        } catch (const SceneError& e) {
            error = e.what();
        }
        EXPECT_THAT(error, HasSubstr(message)) << fields;
        // Text has no file of its own, so the name given to LoadText takes the file's place in the
        // message.
        EXPECT_THAT(error, HasSubstr("inline.json: object \"Holder\" component \"Linker\"")) << fields;
    }
}

TEST_F(SceneErrors, AFailedLoadKeepsTheActiveSceneAndWakesNothing) {
    Scene* before = Load("start.json");
    TakeEvents();

    // Only queues the load; the bad file shows its effect in ProcessPendingLoad, which returns
    // false.
    SceneManager::LoadSceneFile(SceneFile("bad/field_type.json"));
    EXPECT_FALSE(SceneManager::ProcessPendingLoad());

    EXPECT_EQ(SceneManager::ActiveScene(), before);
    EXPECT_NE(before->FindPath("Local"), nullptr);
    EXPECT_TRUE(TakeEvents().empty()) << "the bad scene's objects never woke, the old scene was not unloaded";
    EXPECT_TRUE(Log::RecentContains("field \"tint\": expected an array of 4 numbers"));
}

}  // namespace
}  // namespace bw::scene_testing
