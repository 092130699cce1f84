// Memory and time of the dictionary compiler and reader at their limits: a source of a million
// entries in 256 languages, almost none translated (about 14 MB, whose dictionary would be too
// large to write), and the largest dictionary file the reader accepts. Each case runs in a child
// process so that its peak resident size is its own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/translation/dictionary_error.h"
#include "platform/translation/dictionary_file.h"
#include "platform/translation/dictionary_source.h"

namespace {

QByteArray SparseSource(int entries) {
    QByteArray source = "native 1 \"English\"\n";
    for (int language = 2; language <= 256; ++language)
        source += "language " + QByteArray::number(language) + " \"L" + QByteArray::number(language) + "\"\n";
    for (int entry = 0; entry < entries; ++entry) source += "text \"entry " + QByteArray::number(entry) + "\"\n";
    return source + "  256 \"last\"\n";
}

// Entries with no translation in 255 languages, as many as the size limit allows.
kv::Dictionary LargestSparseDictionary() {
    kv::Dictionary dictionary;
    dictionary.setNativeLanguage({1, "English"});
    for (int language = 2; language <= 256; ++language) dictionary.addLanguage({language, "L"});
    const int perEntry = 4 + 12 + 255 * 4;
    for (int entry = 0; entry < int((kv::kMaxDictionaryFileBytes - 4096) / perEntry); ++entry)
        dictionary.addEntry(QStringLiteral("entry %1").arg(entry, 6, 10, QLatin1Char('0')));
    return dictionary;
}

template <class Work>
void RunInChild(const char* name, qint64 inputBytes, Work work) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        QElapsedTimer timer;
        timer.start();
        const QString outcome = work();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("%-40s %8.2f s  peak %7.1f MB  input %7.1f MB  (%s)\n", name, timer.nsecsElapsed() / 1e9,
                    usage.ru_maxrss / 1024.0, inputBytes / 1048576.0, qPrintable(outcome));
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString source = folder.filePath("sparse.txt");
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(SparseSource(1'000'000));
    }
    RunInChild("compile 1,000,000 entries x 256 languages", QFile(source).size(), [&] {
        try {
            kv::WriteDictionary(kv::ReadDictionarySource(source), folder.filePath("sparse.mld"));
            return QStringLiteral("written");
        } catch (const kv::DictionaryError& e) {
            return e.message();
        }
    });

    const QString largest = folder.filePath("largest.mld");
    kv::WriteDictionary(LargestSparseDictionary(), largest);
    RunInChild("read the largest accepted dictionary", QFile(largest).size(), [&] {
        const kv::Dictionary dictionary = kv::ReadDictionary(largest);
        return QStringLiteral("%1 entries").arg(dictionary.entryCount());
    });
    return 0;
}
