// mldc: compiles a dictionary source text into a .mld dictionary.
//   mldc <source.txt> <output.mld>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/translation/dictionary_error.h"
#include "platform/translation/dictionary_file.h"
#include "platform/translation/dictionary_source.h"

namespace {

// Printed to stdout with exit code 0 for --help or -h alone, and to stderr with exit code 1 for
// any other wrong arguments.
constexpr const char* kUsage =
    "usage: mldc <source.txt> <output.mld>\n"
    "Compiles a dictionary source text (UTF-8) into a .mld dictionary. On an error it prints\n"
    "<source>:<line>: <reason>, writes nothing and exits with 1.\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Drops the program name, leaving only the user's arguments.
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Exactly two paths are needed, and a path starting with '-' is taken as an unknown option
    // rather than a file.
    if (args.size() != 2 || args[0].startsWith(QLatin1Char('-')) || args[1].startsWith(QLatin1Char('-'))) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    try {
        // A DictionaryError from reading, parsing or writing goes to the handler below before any
        // summary is printed; the tests expect no output file then.
        const kv::Dictionary dictionary = kv::ReadDictionarySource(args[0]);
        kv::WriteDictionary(dictionary, args[1]);
        std::printf("%s: %d texts, %d languages\n", qPrintable(args[1]), dictionary.entryCount(),
                    int(dictionary.languages().size()));
        return 0;
    } catch (const kv::DictionaryError& e) {
        std::fprintf(stderr, "mldc: %s\n", e.what());
        return 1;
    }
}
