/*
 * Builds the project's rules. The layers run from platform, lowest, up to the programs and
 * servers, which share the top layer, and the rules also name the test, program and server
 * folders. Every library that must link no QtWidgets must also include none, and the added
 * libraries only must not include it.
 */
#include "tests/layering/layering_rules.h"

namespace kv::layering {

LayeringRules ProjectLayeringRules() {
    LayeringRules rules;
    rules.layers = {{"platform"}, {"typelibs"}, {"explorer"}, {"viewer", "rerozed", "flyer", "orvanta"}};
    rules.testFolders = {"tests", "bench"};
    rules.programFolders = {"viewer", "rerozed"};
    rules.serverFolders = {"flyer", "orvanta"};
    rules.widgetFreeLinkLibraries = {
        "kv_native_path", "kv_win", "kv_files", "kv_registry", "kv_com", "kv_ado", "kv_shell",
        "kv_shellverbs", "kv_graphics", "kv_imaging",
    };
    rules.widgetFreeLibraries = rules.widgetFreeLinkLibraries;
    rules.widgetFreeLibraries.insert({
        "kv_shellmenu", "kv_thumbnails", "kv_viewer_core", "kv_viewer_preview",
        "kv_viewer_convert_core", "kv_viewer_slideshowwizard_core", "kv_rerozed_core",
        "kv_flyer_layout", "kv_flyer", "kv_orvanta_search", "kv_orvanta_settings",
        "kv_orvanta_translator",
    });
    return rules;
}

}  // namespace kv::layering
