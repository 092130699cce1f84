#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/layering/layering_checker.h"

namespace fs = std::filesystem;
using kv::layering::LayeringChecker;
using kv::layering::LayeringRules;

namespace {

using Files = std::map<std::string, std::string>;

// A small tree with each kind of use the rules allow: a widget-free platform library and a
// widget one, an explorer library on both, a program and a server on them, and test support
// that only the tests use.
Files CleanTree() {
    return {
        {"platform/base/CMakeLists.txt",
         "add_library(kv_base STATIC base.h base.cpp)\n"
         "target_link_libraries(kv_base PUBLIC Qt6::Core)\n"
         "kv_add_test(base_tests SOURCES tests/base_test.cpp LIBS kv_base kv_support)\n"},
        {"platform/base/base.h", "#pragma once\n#include <QString>\n"},
        {"platform/base/base.cpp", "#include \"platform/base/base.h\"\n"},
        {"platform/base/tests/base_test.cpp", "#include \"platform/base/base.h\"\n#include \"tests/support/helper.h\"\n"},
        {"platform/gui/CMakeLists.txt",
         "set(GUI_SOURCES gui.h gui.cpp)\n"
         "add_library(kv_gui SHARED ${GUI_SOURCES})\n"
         "target_link_libraries(kv_gui PUBLIC kv_base Qt6::Widgets)\n"},
        {"platform/gui/gui.h", "#pragma once\n#include <QWidget>\n"},
        {"platform/gui/gui.cpp", "#include \"gui.h\"\n#include <QtWidgets/QMenu>\n"},
        {"explorer/view/CMakeLists.txt", "add_library(kv_view STATIC view.h view.cpp)\ntarget_link_libraries(kv_view PUBLIC kv_gui)\n"},
        {"explorer/view/view.h", "#pragma once\n#include \"platform/gui/gui.h\"\n"},
        {"explorer/view/view.cpp", "#include \"explorer/view/view.h\"\n"},
        {"viewer/CMakeLists.txt", "add_library(kv_prog STATIC prog.cpp)\ntarget_link_libraries(kv_prog PRIVATE kv_view)\n"},
        {"viewer/prog.cpp", "#include \"explorer/view/view.h\"\n"},
        {"orvanta/CMakeLists.txt",
         "add_library(kv_srv STATIC srv.cpp)\n"
         "target_link_libraries(kv_srv # the server's own needs\n"
         "  PRIVATE kv_base)\n"},
        {"orvanta/srv.cpp", "#include \"platform/base/base.h\"\n"},
        {"tests/support/CMakeLists.txt", "add_library(kv_support STATIC helper.h helper.cpp)\n"},
        {"tests/support/helper.h", "#pragma once\n#include \"platform/base/base.h\"\n"},
        {"tests/support/helper.cpp", "#include \"tests/support/helper.h\"\n"},
    };
}

LayeringRules FixtureRules() {
    LayeringRules rules;
    rules.layers = {{"platform"}, {"explorer"}, {"viewer", "orvanta"}};
    rules.testFolders = {"tests"};
    rules.programFolders = {"viewer"};
    rules.serverFolders = {"orvanta"};
    rules.widgetFreeLibraries = {"kv_base"};
    rules.widgetFreeLinkLibraries = {"kv_base"};
    rules.qtWidgetsHeaders = {"QWidget", "qwidget.h", "QMenu"};
    return rules;
}

// Every violation as "file:line: message".
std::vector<std::string> Check(const Files& files, const LayeringRules& rules = FixtureRules()) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    for (const auto& [path, text] : files) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    std::vector<std::string> found;
    for (const auto& v : LayeringChecker(root, rules).check())
        found.push_back(v.file + ":" + std::to_string(v.line) + ": " + v.message);
    return found;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

TEST(LayeringChecker, ATreeThatKeepsItsLayersPasses) {
    EXPECT_EQ(Joined(Check(CleanTree())), "");
}

TEST(LayeringChecker, EachPlantedViolationIsReportedWithItsFileAndLine) {
    struct Case {
        const char* name;
        Files changes;
        // The start of each expected "file:line: message", and a word the message must hold.
        std::vector<std::pair<std::string, std::string>> expected;
    };
    const Case cases[] = {
        {"an upward include",
         {{"platform/gui/gui.cpp", "#include \"gui.h\"\n#include \"explorer/view/view.h\"\n"}},
         {{"platform/gui/gui.cpp:2: ", "explorer/, a higher layer"}}},
        {"an upward include written beside its file",
         {{"explorer/view/view.cpp", "#include \"explorer/view/view.h\"\n\n#include \"../../viewer/prog.h\"\n"},
          {"viewer/prog.h", "#pragma once\n"}},
         {{"explorer/view/view.cpp:3: ", "viewer/, a higher layer"}}},
        {"an upward link on a continued line",
         {{"explorer/view/CMakeLists.txt",
           "add_library(kv_view STATIC view.h view.cpp)\ntarget_link_libraries(kv_view PUBLIC kv_gui\n  kv_prog)\n"}},
         {{"explorer/view/CMakeLists.txt:3: ", "kv_view links kv_prog"}}},
        {"a server linking a program's library",
         {{"orvanta/CMakeLists.txt", "add_library(kv_srv STATIC srv.cpp)\nkv_add_com_server(Srv SOURCES srv.cpp LIBS kv_prog)\n"}},
         {{"orvanta/CMakeLists.txt:2: ", "a server (orvanta/) must not link a program's library"}}},
        {"a server including a program's header",
         {{"orvanta/srv.cpp", "#include \"viewer/prog.h\"\n"}, {"viewer/prog.h", "#pragma once\n"}},
         {{"orvanta/srv.cpp:1: ", "must not use a program's code"}}},
        {"library code using test support",
         {{"platform/base/base.cpp", "#include \"platform/base/base.h\"\n#include \"tests/support/helper.h\"\n"}},
         {{"platform/base/base.cpp:2: ", "only tests may use tests/"}}},
        {"a library linking test support",
         {{"explorer/view/CMakeLists.txt", "add_library(kv_view STATIC view.h view.cpp)\ntarget_link_libraries(kv_view PUBLIC kv_gui kv_support)\n"}},
         {{"explorer/view/CMakeLists.txt:2: ", "only tests may use tests/"}}},
        {"a QtWidgets header in a widget-free library",
         {{"platform/base/base.h", "#pragma once\n#include <QString>\n#include <QtWidgets/QWidget>\n"}},
         {{"platform/base/base.cpp:1: ", "base.h, which includes <QtWidgets/QWidget> at platform/base/base.h:3"},
          {"platform/base/base.h:3: ", "kv_base must stay free of widgets"}}},
        {"a QtWidgets header reached through our own header",
         {{"platform/base/base.cpp", "#include \"platform/base/base.h\"\n#include \"platform/gui/gui.h\"\n"}},
         {{"platform/base/base.cpp:2: ", "platform/gui/gui.h, which includes <QWidget> at platform/gui/gui.h:2"}}},
        {"QtWidgets linked through another library",
         {{"platform/base/CMakeLists.txt", "add_library(kv_base STATIC base.h base.cpp)\n"
                                           "target_link_libraries(kv_base PRIVATE \"$<LINK_LIBRARY:WHOLE_ARCHIVE,kv_gui>\")\n"}},
         {{"platform/base/CMakeLists.txt:2: ",
           "kv_base must link no QtWidgets, but links kv_gui, which links Qt6::Widgets (platform/gui/CMakeLists.txt:3)"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files files = CleanTree();
        for (const auto& [path, text] : c.changes) files[path] = text;
        const auto found = Check(files);
        const auto& expected = c.expected;
        ASSERT_EQ(found.size(), expected.size()) << Joined(found);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(found[i].rfind(expected[i].first, 0), 0u) << found[i];
            EXPECT_NE(found[i].find(expected[i].second), std::string::npos) << found[i];
        }
    }
}

TEST(LayeringChecker, RulesNamingALibraryNoListFileDefinesFail) {
    LayeringRules rules = FixtureRules();
    rules.widgetFreeLinkLibraries.insert("kv_gone");
    const auto found = Check(CleanTree(), rules);
    ASSERT_EQ(found.size(), 1u) << Joined(found);
    EXPECT_NE(found[0].find("kv_gone is defined by no CMakeLists.txt"), std::string::npos) << found[0];
}

}  // namespace
