/*
 * Sets up the viewer's interface language. It derives the dictionary path from the program's file
 * name and asks the settings COM server for a language number inside an apartment that lasts for
 * the call. If the dictionary file exists, it reopens the dictionary in that language and
 * translates the window. Any std::exception on the way closes the dictionary and becomes the
 * returned message.
 */
#include "rerozed/core/language_setup.h"

#include <QFileInfo>

#include <exception>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/com/error_info.h"
#include "platform/translation/binary_dictionary.h"
#include "platform/translation/form_translator.h"
#include "rerozed/core/quick_viewer_texts.h"
#include "typelibs/orvanta.h"

namespace kv::rerozed {
namespace {

// In-process server, in-process handler and local server.
constexpr DWORD kAnyServerContext = 7;

class ComApartment {
public:
    // Scoped, so the apartment is left on every return, including the catch path.
    ComApartment() { CoInitialize(nullptr); }
    ~ComApartment() { CoUninitialize(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

}  // namespace

QString DictionaryPathFor(const QString& programPath, const QString& programFolder) {
    QString name = QFileInfo(programPath).fileName();
    // Example: "viewer.exe" in folder "dir" gives "dir/languages/viewer.mld"; a name without
    // ".exe" gets ".mld" appended.
    const qsizetype exe = name.indexOf(QLatin1String(".exe"), 0, Qt::CaseInsensitive);
    if (exe >= 0)
        name.replace(exe, 4, QStringLiteral(".mld"));
    else
        name += QStringLiteral(".mld");
    return programFolder + QStringLiteral("/languages/") + name;
}

QString SetUpLanguage(QWidget* window, BinaryDictionary& dictionary, const QString& dictionaryPath) {
    ComApartment apartment;
    QString dictionaryName;
    try {
        ComPtr<IRegistry1> registry;
        IRegistry1* raw = nullptr;
        OleCheck(CoCreateInstance(CLSID_CoOrvanta, nullptr, kAnyServerContext, IID_IRegistry1,
                                  reinterpret_cast<void**>(&raw)));
        // Attached, so the reference is released when `registry` ends, even when a later step
        // throws.
        registry = ComPtr<IRegistry1>::attach(raw);
        dictionary.setFileName(dictionaryPath);
        dictionaryName = QFileInfo(dictionaryPath).fileName();
        if (QFileInfo::exists(dictionaryPath)) {
            BSTR text = nullptr;
            OleCheck(registry->GetLanguage(&text), registry.get(), IID_IRegistry1);
            const Bstr language = Bstr::attach(text);
            bool ok = false;
            // The answer is trimmed first; anything that is not a whole integer, an empty answer
            // included, throws.
            const int number = BstrToQString(language.get()).trimmed().toInt(&ok);
            if (!ok)
                throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value")
                                             .arg(BstrToQString(language.get())).toStdString());
            // Closed, given the new language, then opened again, so the open uses that language.
            dictionary.close();
            dictionary.setLanguage(number);
            dictionary.open();
            TranslateForm(window, dictionary);
        }
        return QString();
    } catch (const std::exception& e) {
        dictionary.close();
        return TranslationErrorText(dictionaryName, QString::fromUtf8(e.what()));
    }
}

}  // namespace kv::rerozed
