#include "flyer/maker/maker_language.h"

#include <QFileInfo>

#include <stdexcept>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/com/error_info.h"
#include "platform/translation/binary_dictionary.h"
#include "platform/translation/form_translator.h"
#include "platform/win/program_folder.h"
#include "typelibs/orvanta.h"

namespace kv::flyer {
namespace {

// In-process server, in-process handler and local server.
constexpr DWORD kAnyServerContext = 7;

ComPtr<IRegistry1> CreateSettings() {
    IRegistry1* raw = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_CoOrvanta, nullptr, kAnyServerContext, IID_IRegistry1,
                                        reinterpret_cast<void**>(&raw));
    OleCheck(hr);
    return ComPtr<IRegistry1>::attach(raw);
}

int LanguageOf(IRegistry1* settings) {
    BSTR text = nullptr;
    OleCheck(settings->GetLanguage(&text), settings, IID_IRegistry1);
    const Bstr language = Bstr::attach(text);
    bool ok = false;
    const int number = BstrToQString(language.get()).trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid integer value").arg(BstrToQString(language.get())).toStdString());
    return number;
}

}  // namespace

QString RivuzDictionaryName() { return QStringLiteral("/languages/Rivuz.mld"); }

void ReadLanguageSilently(BinaryDictionary& dictionary) {
    const QString path = ExecutableFolder() + RivuzDictionaryName();
    if (!QFileInfo::exists(path)) return;
    try {
        dictionary.setFileName(path);
        ComPtr<IRegistry1> settings = CreateSettings();
        dictionary.setLanguage(LanguageOf(settings.get()));
    } catch (const std::exception&) {
        try {
            dictionary.setLanguage(-1);
        } catch (const std::exception&) {
        }
    }
}

QString TranslateOnActivation(QWidget* window, BinaryDictionary& dictionary) {
    QString relativeName;
    try {
        ComPtr<IRegistry1> settings = CreateSettings();
        relativeName = RivuzDictionaryName();
        const QString path = ExecutableFolder() + relativeName;
        dictionary.setFileName(path);
        if (QFileInfo::exists(path)) {
            const int language = LanguageOf(settings.get());
            dictionary.close();
            dictionary.setLanguage(language);
            dictionary.open();
            TranslateForm(window, dictionary);
        }
        return QString();
    } catch (const std::exception& e) {
        dictionary.close();
        return QStringLiteral("Translation error in file ") + relativeName +
               QStringLiteral(" or file not found.\rNative language will be used.\rError: ") + QString::fromUtf8(e.what());
    }
}

}  // namespace kv::flyer
