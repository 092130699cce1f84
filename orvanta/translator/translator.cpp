/*
 * Keeps one process-wide BinaryDictionary that StartTranslation opens for a language and
 * TranslateString then uses. StopTranslation closes and drops it, and FinalizeTranslator drops it
 * and clears the last-error text. TranslateWithFile works on its own short-lived dictionary and
 * never touches the shared one. Every routine catches exceptions, stores "(code) message" as the
 * last-error text through Failed and returns E_FAIL; successes leave that text alone.
 */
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

// A DictionaryError supplies its own QString message; any other exception falls back to what()
// read as UTF-8.
QString messageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const DictionaryError*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

// Keeps the failure as the last-error text under the routine's code.
HRESULT Failed(int code, const std::exception& e) {
    SetLastErrorText(FormatErrorText(code, messageOf(e)));
    return E_FAIL;
}

}  // namespace

HRESULT StartTranslation(const QString& fileName, int32_t language) {
    // Closes whatever was open first and ignores the result, so a failed start never leaves the
    // old dictionary in place.
    StopTranslation();
    try {
        auto& dictionary = openDictionary();
        dictionary = std::make_unique<BinaryDictionary>();
        dictionary->setFileName(fileName);
        dictionary->open();
        dictionary->setLanguage(language);
        return S_OK;
    } catch (const std::exception& e) {
        // The error is recorded before the cleanup stop. That stop drops the half-made dictionary,
        // so TranslateString falls back to pass-through.
        const HRESULT failed = Failed(kErrorStartTranslation, e);
        StopTranslation();
        return failed;
    }
}

HRESULT StopTranslation() {
    auto& dictionary = openDictionary();
    if (!dictionary)
        return S_FALSE;
    try {
        if (dictionary->isOpen())
            dictionary->close();
        // The pointer is reset only after close succeeds; if close throws, the failure is reported
        // under kErrorStopTranslation.
        dictionary.reset();
        return S_OK;
    } catch (const std::exception& e) {
        return Failed(kErrorStopTranslation, e);
    }
}

HRESULT TranslateString(const QString& text, QString& translated) {
    translated.clear();
    const auto& dictionary = openDictionary();
    // A dictionary that exists but is not open is treated like none: the input comes back
    // unchanged with S_FALSE.
    if (!dictionary || !dictionary->isOpen()) {
        translated = text;
        return S_FALSE;
    }
    try {
        translated = dictionary->translate(text);
        return S_OK;
    } catch (const std::exception& e) {
        translated.clear();
        return Failed(kErrorTranslateString, e);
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
        return Failed(kErrorTranslateWithFile, e);
    }
}

void FinalizeTranslator() {
    // Drops the dictionary without calling close, unlike StopTranslation.
    openDictionary().reset();
    SetLastErrorText(QString());
}

}  // namespace kv::orvanta
