#include "tests/layering/layering_checker.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/layering/cmake_script.h"

namespace fs = std::filesystem;

namespace kv::layering {
namespace {

bool IsSourceFile(const fs::path& path) {
    // The extension comparison is case-sensitive, so "X.CPP" is not counted as a source.
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
    return kExtensions.count(path.extension().string()) > 0;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Location(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// Recognised keywords are skipped among target arguments. In helper commands, a keyword also
// switches the section that the arguments after it belong to.
bool IsTargetKeyword(const std::string& word) {
    static const std::set<std::string> kKeywords = {
        "STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "EXCLUDE_FROM_ALL", "WIN32", "MACOSX_BUNDLE",
        "PUBLIC", "PRIVATE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
        "SOURCES", "LIBS", "TIMEOUT", "OUTPUT_DIRECTORY",
    };
    return kKeywords.count(word) > 0;
}

// The target names inside a generator expression: "$<LINK_LIBRARY:WHOLE_ARCHIVE,a,b>" -> a, b.
std::vector<std::string> NamesInGeneratorExpression(const std::string& expression) {
    // The text between the last ':' and the next '>' is split on commas, and empty items are
    // dropped. Traced on "$<$<CONFIG:Debug>:a,b>": the last colon precedes "a,b", giving a and b.
    const auto colon = expression.rfind(':');
    const auto close = expression.find('>', colon == std::string::npos ? 0 : colon);
    // Without a colon, or without a '>' after it, the expression yields no names.
    if (colon == std::string::npos || close == std::string::npos) return {};
    std::vector<std::string> names;
    std::stringstream items(expression.substr(colon + 1, close - colon - 1));
    for (std::string item; std::getline(items, item, ',');)
        if (!item.empty()) names.push_back(item);
    return names;
}

}  // namespace

std::string TopFolder(const std::string& relativePath) {
    // Without a '/', find returns npos and the whole string is returned: "CMakeLists.txt" gives
    // "CMakeLists.txt".
    return relativePath.substr(0, relativePath.find('/'));
}

bool IsInTestsFolder(const std::string& relativePath) {
    const fs::path path(relativePath);
    // Skips the top-level component and never matches the last one, which is the file name. So
    // "viewer/tests/a.cpp" is in a tests folder, while "tests/a.cpp" and "viewer/tests" are not.
    for (auto part = std::next(path.begin()); part != path.end(); ++part)
        if (std::next(part) != path.end() && *part == "tests") return true;
    return false;
}

LayeringChecker::LayeringChecker(fs::path root, LayeringRules rules)
    : root_(std::move(root)), rules_(std::move(rules)) {}

std::vector<LayeringViolation> LayeringChecker::check() {
    // Only the violations are cleared. includes_ and widgetsChains_ persist, so a second check()
    // reuses include lines read the first time and does not report an unreadable file again.
    violations_.clear();
    // Sources must be listed before checkIncludes. The list files must be read before the link and
    // widget checks, which need targets_ and links_.
    readSources();
    readListFiles();
    checkIncludes();
    checkLinks();
    checkWidgetFreeIncludes();
    checkWidgetFreeLinks();
    // Violations with the same file and line keep the order in which they were reported.
    std::stable_sort(violations_.begin(), violations_.end(), [](const auto& a, const auto& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return violations_;
}

void LayeringChecker::report(const std::string& file, int line, std::string message) {
    violations_.push_back({file, line, std::move(message)});
}

std::optional<int> LayeringChecker::layerOf(const std::string& folder) const {
    // The first layer that lists the folder wins. A folder listed in no layer gives nullopt.
    for (std::size_t i = 0; i < rules_.layers.size(); ++i)
        if (std::find(rules_.layers[i].begin(), rules_.layers[i].end(), folder) != rules_.layers[i].end())
            return static_cast<int>(i);
    return std::nullopt;
}

void LayeringChecker::readSources() {
    sources_.clear();
    for (const auto& layer : rules_.layers) {
        for (const auto& folder : layer) {
            std::error_code error;
            // A missing folder is skipped without a report. Only an error while iterating is
            // reported.
            if (!fs::is_directory(root_ / folder, error)) continue;
            // Iteration stops at the first error, and the files found before it are kept.
            for (fs::recursive_directory_iterator it(root_ / folder, error), end; it != end && !error; it.increment(error))
                if (it->is_regular_file() && IsSourceFile(it->path()))
                    sources_.push_back(it->path().lexically_relative(root_).generic_string());
            if (error) report(folder, 0, "cannot read the folder: " + error.message());
        }
    }
    // Sorting fixes the order in which files are checked, their violations are reported and the
    // caches fill.
    std::sort(sources_.begin(), sources_.end());
}

const std::vector<LayeringChecker::Include>& LayeringChecker::includesOf(const std::string& file) {
    const auto known = includes_.find(file);
    if (known != includes_.end()) return known->second;
    // The cache entry is created before the read. An unreadable file is therefore cached as having
    // no includes and is reported only once.
    auto& includes = includes_[file];
    const auto text = ReadFile(root_ / file);
    if (!text) {
        report(file, 0, "cannot read the file");
        return includes;
    }
    // Matches a line starting, after optional whitespace, with # include and a name in <> or
    // quotes. The name ends at the first '>' or '"'.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::istringstream lines(*text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::smatch match;
        if (std::regex_search(line, match, kInclude))
            includes.push_back({number, match[2].str(), match[1].str() == "<"});
    }
    return includes;
}

std::optional<std::string> LayeringChecker::resolveInclude(const std::string& fromFile, const Include& include) const {
    // Angled includes are never resolved to files in the tree.
    if (include.angled) return std::nullopt;
    std::error_code error;
    const std::string top = TopFolder(include.name);
    // A name whose top folder is a layer or test folder, and that exists under the root, resolves
    // root-relative first: "platform/win/x.h" from any file. Otherwise it is looked up beside the
    // including file.
    if ((layerOf(top) || isTestFolder(top)) && fs::is_regular_file(root_ / include.name, error))
        return fs::path(include.name).lexically_normal().generic_string();
    const fs::path beside = fs::path(fromFile).parent_path() / include.name;
    // Traced on viewer/a.cpp including "b.h": this looks for viewer/b.h.
    if (fs::is_regular_file(root_ / beside, error)) return beside.lexically_normal().generic_string();
    return std::nullopt;
}

void LayeringChecker::checkIncludes() {
    for (const auto& source : sources_) {
        const std::string from = TopFolder(source);
        const auto fromLayer = layerOf(from);
        for (const auto& include : includesOf(source)) {
            const auto resolved = resolveInclude(source, include);
            // An unresolved quoted include is still judged by the first component of the name as
            // written.
            const std::string to = TopFolder(resolved ? *resolved : include.name);
            const std::string what = "includes \"" + include.name + "\": ";
            if (isTestFolder(to)) {
                if (!IsInTestsFolder(source))
                    report(source, include.line, what + "only tests may use " + to + "/");
                continue;
            }
            const auto toLayer = layerOf(to);
            // Folders in no layer are not checked. sources_ holds only files under layer folders,
            // so with single-component folder names in the rules fromLayer is always set.
            if (!toLayer) continue;
            // Traced: platform (layer 0) including viewer/x.h (layer 3) is reported. A server
            // folder such as flyer including a program folder such as viewer shares layer 3 and is
            // caught by the next test instead.
            if (*toLayer > *fromLayer)
                report(source, include.line, what + from + "/ must not use " + to + "/, a higher layer");
            else if (rules_.serverFolders.count(from) && rules_.programFolders.count(to))
                report(source, include.line, what + "a server (" + from + "/) must not use a program's code (" + to + "/)");
        }
    }
}

void LayeringChecker::readListFiles() {
    targets_.clear();
    links_.clear();
    std::vector<std::string> folders;
    // Test folders are scanned too, so test targets, and the links made by and to them, are known.
    for (const auto& layer : rules_.layers) folders.insert(folders.end(), layer.begin(), layer.end());
    folders.insert(folders.end(), rules_.testFolders.begin(), rules_.testFolders.end());
    std::vector<fs::path> listFiles;
    for (const auto& folder : folders) {
        std::error_code error;
        if (!fs::is_directory(root_ / folder, error)) continue;
        for (fs::recursive_directory_iterator it(root_ / folder, error), end; it != end && !error; it.increment(error))
            if (it->is_regular_file() && it->path().filename() == "CMakeLists.txt") listFiles.push_back(it->path());
    }
    // targets_ is keyed by name, so a target defined in several list files keeps the definition
    // from the last file in path order.
    std::sort(listFiles.begin(), listFiles.end());
    for (const auto& listFile : listFiles) readListFile(listFile);
}

void LayeringChecker::readListFile(const fs::path& path) {
    const std::string listFile = path.lexically_relative(root_).generic_string();
    const auto text = ReadFile(path);
    if (!text) {
        report(listFile, 0, "cannot read the file");
        return;
    }
    const fs::path folder = fs::path(listFile).parent_path();
    // Variables are local to one list file. Nothing set in a parent or sibling file is visible
    // here.
    std::map<std::string, std::vector<std::string>> variables;
    // An argument as the names it stands for: a variable set in this file is expanded, anything
    // else with a variable in it (set elsewhere) stands for nothing we can check.
    auto expand = [&](const CMakeArgument& argument) -> std::vector<std::string> {
        const std::string& text = argument.text;
        // rfind(..., 0) == 0 is a starts-with test.
        if (text.rfind("$<", 0) == 0) return NamesInGeneratorExpression(text);
        // Only an argument that is exactly "${NAME}" is looked up. "${A}/x" falls through to the
        // next test and yields nothing.
        if (text.rfind("${", 0) == 0 && text.back() == '}') {
            const auto found = variables.find(text.substr(2, text.size() - 3));
            return found == variables.end() ? std::vector<std::string>{} : found->second;
        }
        // Flags such as "-lfoo" and empty arguments yield no names.
        if (text.find('$') != std::string::npos || text.empty() || text[0] == '-') return {};
        return {text};
    };
    for (const auto& command : ReadCMakeCommands(*text)) {
        const auto& args = command.arguments;
        if (command.name == "set" && !args.empty()) {
            // set replaces the earlier value. Its arguments are expanded at the time of the set,
            // after the clear, so set(A ${A} x) leaves A holding only x.
            auto& values = variables[args[0].text];
            values.clear();
            for (std::size_t i = 1; i < args.size(); ++i)
                for (auto& value : expand(args[i])) values.push_back(value);
            continue;
        }
        const bool helper = command.name == "kv_add_test" || command.name == "kv_add_com_server" ||
                            command.name == "kv_add_bench";
        const bool target = helper || command.name == "add_library" || command.name == "add_executable";
        // Targets whose name contains a variable are not recorded.
        if (target && !args.empty() && args[0].text.find('$') == std::string::npos) {
            // ALIAS and IMPORTED targets are skipped entirely and are not recorded as targets.
            if (std::any_of(args.begin(), args.end(), [](const auto& a) { return a.text == "ALIAS" || a.text == "IMPORTED"; }))
                continue;
            Target t{args[0].text, listFile, command.line, TopFolder(listFile), command.name == "kv_add_test", {}};
            // For a helper, arguments before the first SOURCES or LIBS keyword fall in no section
            // and are dropped. For add_library and add_executable, every non-keyword argument is a
            // candidate source.
            std::string section = helper ? "" : "SOURCES";
            for (std::size_t i = 1; i < args.size(); ++i) {
                if (IsTargetKeyword(args[i].text)) {
                    if (helper) section = args[i].text;
                    continue;
                }
                for (const auto& name : expand(args[i])) {
                    // Sources are taken relative to the list file's folder: "a.cpp" in
                    // viewer/CMakeLists.txt becomes "viewer/a.cpp". Names that are not source
                    // files are dropped.
                    if (section == "SOURCES" && IsSourceFile(name))
                        t.sources.push_back((folder / name).lexically_normal().generic_string());
                    else if (section == "LIBS")
                        links_.push_back({t.name, name, listFile, args[i].line});
                }
            }
            // A target counts as a test if kv_add_test made it, if it lives in a test folder, or
            // if every one of its sources lies in a tests/ subfolder.
            t.isTest = t.isTest || isTestFolder(t.folder) ||
                       (!t.sources.empty() && std::all_of(t.sources.begin(), t.sources.end(), IsInTestsFolder));
            targets_[t.name] = std::move(t);
        } else if (command.name == "target_link_libraries" && !args.empty()) {
            for (std::size_t i = 1; i < args.size(); ++i) {
                if (IsTargetKeyword(args[i].text)) continue;
                // The first argument is the linking target as written, without expansion. Keywords
                // such as PUBLIC and PRIVATE are skipped.
                for (const auto& name : expand(args[i])) links_.push_back({args[0].text, name, listFile, args[i].line});
            }
        }
    }
}

void LayeringChecker::checkLinks() {
    for (const auto& link : links_) {
        const auto from = targets_.find(link.from);
        const auto to = targets_.find(link.to);
        // Links involving names that no list file defines, such as Qt or system libraries, are
        // skipped here. The widget link checks match those by name.
        if (from == targets_.end() || to == targets_.end()) continue;
        const std::string& fromFolder = from->second.folder;
        const std::string& toFolder = to->second.folder;
        // Targets in test folders may link anything.
        if (isTestFolder(fromFolder)) continue;
        const std::string what = link.from + " links " + link.to + ": ";
        if (isTestFolder(toFolder)) {
            // Traced: a kv_add_test target in viewer/ may link a library from tests/, while a
            // non-test viewer target doing the same is reported.
            if (!from->second.isTest) report(link.listFile, link.line, what + "only tests may use " + toFolder + "/");
            continue;
        }
        const auto fromLayer = layerOf(fromFolder);
        const auto toLayer = layerOf(toFolder);
        if (!fromLayer || !toLayer) continue;
        if (*toLayer > *fromLayer)
            report(link.listFile, link.line, what + fromFolder + "/ must not use " + toFolder + "/, a higher layer");
        else if (rules_.serverFolders.count(fromFolder) && rules_.programFolders.count(toFolder))
            report(link.listFile, link.line,
                   what + "a server (" + fromFolder + "/) must not link a program's library (" + toFolder + "/)");
    }
}

LayeringChecker::WidgetsChain LayeringChecker::widgetsChainOf(const std::string& file) {
    const auto known = widgetsChains_.find(file);
    if (known != widgetsChains_.end()) return known->second;
    // A placeholder goes in before recursing, so a file reached again through an include cycle
    // reports no chain instead of recursing forever. The final result then replaces the
    // placeholder.
    widgetsChains_[file] = std::nullopt;  // an include cycle ends here
    WidgetsChain chain;
    for (const auto& include : includesOf(file)) {
        // Strips the 10-character "QtWidgets/" prefix: "QtWidgets/QWidget" becomes "QWidget".
        const std::string name = include.name.rfind("QtWidgets/", 0) == 0 ? include.name.substr(10) : include.name;
        if (include.angled && rules_.qtWidgetsHeaders.count(name)) {
            chain = "<" + include.name + "> at " + Location(file, include.line);
            break;
        }
        if (const auto resolved = resolveInclude(file, include)) {
            if (const auto further = widgetsChainOf(*resolved)) {
                // Builds, for example, "a.h at x.cpp:3, which includes <QWidget> at a.h:7". Only
                // the first chain found is kept.
                chain = *resolved + " at " + Location(file, include.line) + ", which includes " + *further;
                break;
            }
        }
    }
    // Files with no chain are cached too, so every later lookup of them is immediate.
    widgetsChains_[file] = chain;
    return chain;
}

void LayeringChecker::checkWidgetFreeIncludes() {
    for (const auto& library : rules_.widgetFreeLibraries) {
        const auto target = targets_.find(library);
        if (target == targets_.end()) {
            report("(rules)", 0, "the widget-free library " + library + " is defined by no CMakeLists.txt");
            continue;
        }
        for (const auto& source : target->second.sources) {
            for (const auto& include : includesOf(source)) {
                // A direct QtWidgets include is reported here. Deeper chains come from
                // widgetsChainOf, giving at most one violation per include line of each source.
                const std::string name = include.name.rfind("QtWidgets/", 0) == 0 ? include.name.substr(10) : include.name;
                const std::string what = library + " must stay free of widgets, but this includes ";
                if (include.angled && rules_.qtWidgetsHeaders.count(name)) {
                    report(source, include.line, what + "<" + include.name + ">");
                } else if (const auto resolved = resolveInclude(source, include)) {
                    if (const auto chain = widgetsChainOf(*resolved))
                        report(source, include.line, what + *resolved + ", which includes " + *chain);
                }
            }
        }
    }
}

// visiting holds the targets on the current path, and targets already on it are not followed
// again, which breaks link cycles. Results are not cached, so a target reachable by several paths
// is walked each time.
std::optional<std::string> LayeringChecker::widgetsLinkChain(const std::string& target,
                                                             std::vector<std::string>& visiting) const {
    visiting.push_back(target);
    std::optional<std::string> chain;
    for (const auto& link : links_) {
        if (link.from != target) continue;
        const std::string where = " (" + Location(link.listFile, link.line) + ")";
        // A direct link to a widgets library ends the search before any indirect link is followed.
        if (rules_.widgetsLinkNames.count(link.to)) {
            chain = link.to + where;
            break;
        }
        if (targets_.count(link.to) && std::find(visiting.begin(), visiting.end(), link.to) == visiting.end()) {
            if (const auto further = widgetsLinkChain(link.to, visiting)) {
                chain = link.to + where + ", which links " + *further;
                break;
            }
        }
    }
    // Restores visiting for the caller, so sibling links can pass through this target again.
    visiting.pop_back();
    return chain;
}

void LayeringChecker::checkWidgetFreeLinks() {
    for (const auto& library : rules_.widgetFreeLinkLibraries) {
        if (!targets_.count(library)) {
            report("(rules)", 0, "the widget-free library " + library + " is defined by no CMakeLists.txt");
            continue;
        }
        for (const auto& link : links_) {
            if (link.from != library) continue;
            const std::string what = library + " must link no QtWidgets, but links ";
            if (rules_.widgetsLinkNames.count(link.to)) {
                report(link.listFile, link.line, what + link.to);
                continue;
            }
            // Starts with the library itself, so a link that leads back to it is not followed.
            std::vector<std::string> visiting{library};
            if (targets_.count(link.to))
                if (const auto chain = widgetsLinkChain(link.to, visiting))
                    report(link.listFile, link.line, what + link.to + ", which links " + *chain);
        }
    }
}

}  // namespace kv::layering
