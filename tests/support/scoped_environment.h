#pragma once
// Environment variables set for one test (the XDG folders of a sandbox, for instance) and put
// back when it ends.
#include <QByteArray>
#include <QString>
#include <vector>

namespace kv::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets the variable; the value it had before the first set comes back on destruction (a
    // variable that was unset is unset again, not left empty).
    void set(const char* name, const QString& value);

private:
    struct Saved {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

}  // namespace kv::test
