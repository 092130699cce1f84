// layering_check SOURCE_ROOT QTWIDGETS_INCLUDE_DIR: reports every use that goes against the
// layers of the tree, one "file:line: what" a line, and exits 1 when there is any.
#include <filesystem>
#include <iostream>

#include "tests/layering/layering_checker.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: layering_check SOURCE_ROOT QTWIDGETS_INCLUDE_DIR\n";
        return 2;
    }
    namespace fs = std::filesystem;
    auto rules = kv::layering::ProjectLayeringRules();
    std::error_code error;
    for (fs::directory_iterator it(argv[2], error), end; it != end && !error; it.increment(error))
        rules.qtWidgetsHeaders.insert(it->path().filename().string());
    if (error || rules.qtWidgetsHeaders.empty()) {
        std::cerr << "layering_check: cannot list the QtWidgets headers in " << argv[2] << ": "
                  << (error ? error.message() : "the folder is empty") << "\n";
        return 2;
    }
    kv::layering::LayeringChecker checker(argv[1], std::move(rules));
    const auto violations = checker.check();
    for (const auto& v : violations) std::cout << v.file << ":" << v.line << ": " << v.message << "\n";
    std::cout << "layering: " << checker.sourceCount() << " sources and " << checker.targetCount()
              << " targets checked, " << violations.size() << " violation(s)\n";
    return violations.empty() ? 0 : 1;
}
