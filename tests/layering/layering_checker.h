#pragma once
// Reads the include lines of every source in the layers and the link lines of every
// CMakeLists.txt, and reports each use that goes against the rules: a lower layer using a higher
// one, a layer's code using test code, a server using a program's code, a widget-free library
// including QtWidgets or linking it.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/layering/layering_rules.h"

namespace kv::layering {

struct LayeringViolation {
    std::string file;  // relative to the root
    int line = 0;
    std::string message;
};

class LayeringChecker {
public:
    LayeringChecker(std::filesystem::path root, LayeringRules rules);
    // Every violation, in file and line order. Files that cannot be read are violations too.
    std::vector<LayeringViolation> check();
    int sourceCount() const { return static_cast<int>(sources_.size()); }
    int targetCount() const { return static_cast<int>(targets_.size()); }

private:
    struct Include {
        int line = 0;
        std::string name;  // as written
        bool angled = false;
    };
    struct Target {
        std::string name;
        std::string listFile;  // the CMakeLists.txt that defines it
        int line = 0;
        std::string folder;  // top-level folder
        bool isTest = false;
        std::vector<std::string> sources;  // relative to the root
    };
    struct Link {
        std::string from, to, listFile;
        int line = 0;
    };
    // A way from a file to a QtWidgets header: the chain of includes, outermost first.
    using WidgetsChain = std::optional<std::string>;

    void readSources();
    void readListFiles();
    void readListFile(const std::filesystem::path& listFile);
    void checkIncludes();
    void checkLinks();
    void checkWidgetFreeIncludes();
    void checkWidgetFreeLinks();

    std::optional<int> layerOf(const std::string& folder) const;
    bool isTestFolder(const std::string& folder) const { return rules_.testFolders.count(folder) > 0; }
    std::optional<std::string> resolveInclude(const std::string& fromFile, const Include& include) const;
    const std::vector<Include>& includesOf(const std::string& file);
    WidgetsChain widgetsChainOf(const std::string& file);
    std::optional<std::string> widgetsLinkChain(const std::string& target, std::vector<std::string>& visiting) const;
    void report(const std::string& file, int line, std::string message);

    std::filesystem::path root_;
    LayeringRules rules_;
    std::vector<std::string> sources_;  // every source file of the layers, relative to the root
    std::map<std::string, std::vector<Include>> includes_;
    std::map<std::string, WidgetsChain> widgetsChains_;
    std::map<std::string, Target> targets_;
    std::vector<Link> links_;
    std::vector<LayeringViolation> violations_;
};

// The top-level folder of a path relative to the root ("platform/win/x.h" -> "platform").
std::string TopFolder(const std::string& relativePath);
// Whether a path relative to the root lies in a tests/ folder below its top-level folder.
bool IsInTestsFolder(const std::string& relativePath);

}  // namespace kv::layering
