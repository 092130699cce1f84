#include "tests/support/scoped_environment.h"

#include <algorithm>

namespace kv::test {

ScopedEnvironment::~ScopedEnvironment() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void ScopedEnvironment::set(const char* name, const QString& value) {
    const bool saved = std::any_of(m_saved.begin(), m_saved.end(), [&](const Saved& s) { return s.name == name; });
    if (!saved) m_saved.push_back({QByteArray(name), qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value.toUtf8());
}

}  // namespace kv::test
