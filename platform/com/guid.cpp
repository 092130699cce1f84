#include "platform/com/guid.h"

namespace kv {

std::optional<GUID> ParseGuid(const QString& text) {
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.size() != 38 || latin.front() != '{')
        return std::nullopt;
    try {
        return MakeGuid(std::string_view(latin.constData(), size_t(latin.size())));
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

QString GuidToString(const GUID& guid) {
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                             guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                             guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
                             guid.Data4[7]);
}

}  // namespace kv
