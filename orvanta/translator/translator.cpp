#include "orvanta/translator/translator.h"

#include <exception>
#include <memory>

#include "orvanta/translator/last_error.h"
#include "platform/com/hresult.h"
#include "platform/translation/binary_dictionary.h"
#include "platform/translation/dictionary_error.h"

namespace kv::orvanta {

namespace {

std::unique_ptr<BinaryDictionary>& openDictionary() {
    static std::unique_ptr<BinaryDictionary> dictionary;
    return dictionary;
}

QString messageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const DictionaryError*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

HRESULT StartTranslation(const QString& fileName, int32_t language) {
    StopTranslation();
    try {
        auto& dictionary = openDictionary();
        dictionary = std::make_unique<BinaryDictionary>();
        dictionary->setFileName(fileName);
        dictionary->open();
        dictionary->setLanguage(language);
        return S_OK;
    } catch (const std::exception& e) {
        SetLastErrorText(FormatErrorText(kErrorStartTranslation, messageOf(e)));
        StopTranslation();
        return E_FAIL;
    }
}

HRESULT StopTranslation() {
    auto& dictionary = openDictionary();
    if (!dictionary)
        return S_FALSE;
    try {
        if (dictionary->isOpen())
            dictionary->close();
        dictionary.reset();
        return S_OK;
    } catch (const std::exception& e) {
        SetLastErrorText(FormatErrorText(kErrorStopTranslation, messageOf(e)));
        return E_FAIL;
    }
}

HRESULT TranslateString(const QString& text, QString& translated) {
    translated.clear();
    const auto& dictionary = openDictionary();
    if (!dictionary || !dictionary->isOpen()) {
        translated = text;
        return S_FALSE;
    }
    try {
        translated = dictionary->translate(text);
        return S_OK;
    } catch (const std::exception& e) {
        translated.clear();
        SetLastErrorText(FormatErrorText(kErrorTranslateString, messageOf(e)));
        return E_FAIL;
    }
}

HRESULT TranslateWithFile(const QString& fileName, int32_t language, const QString& text, QString& translated) {
    translated.clear();
    try {
        BinaryDictionary dictionary;
        dictionary.setFileName(fileName);
        dictionary.open();
        dictionary.setLanguage(language);
        translated = dictionary.translate(text);
        dictionary.close();
        return S_OK;
    } catch (const std::exception& e) {
        translated.clear();
        SetLastErrorText(FormatErrorText(kErrorTranslateWithFile, messageOf(e)));
        return E_FAIL;
    }
}

void FinalizeTranslator() {
    openDictionary().reset();
    SetLastErrorText(QString());
}

}  // namespace kv::orvanta
