#pragma once
// The class library's registry wrapper: one current key below a root key, typed reads and
// writes that fail with the class library's exception texts.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

#include "platform/registry/winreg.h"

class ERegistryException : public std::runtime_error {
public:
    explicit ERegistryException(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

class TRegistry {
public:
    explicit TRegistry(REGSAM access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // The root that absolute paths (and relative ones while no key is open) start from.
    HKEY RootKey = HKEY_CURRENT_USER;
    // The rights that OpenKey, CreateKey and OpenKey's creation ask for.
    REGSAM Access;

    // Changing the root closes the current key, as the class library does.
    void SetRootKey(HKEY root);

    // A path with a leading backslash starts at RootKey; any other is relative to the current
    // key when one is open.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    // Creates a key without opening it; throws "Failed to create key %s" when it fails.
    bool CreateKey(const QString& key);
    bool DeleteKey(const QString& key);
    bool DeleteValue(const QString& name);
    bool KeyExists(const QString& key);
    bool ValueExists(const QString& name);

    // A missing value reads as ""; a value of another type than a string fails with
    // "Invalid data type for '%s'".
    QString ReadString(const QString& name);
    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    // A missing value fails with "Failed to get data for '%s'".
    int32_t ReadInteger(const QString& name);
    void WriteInteger(const QString& name, int32_t value);
    QByteArray ReadBinaryData(const QString& name);
    void WriteBinaryData(const QString& name, const QByteArray& bytes);
    // REG_NONE when the value is missing.
    DWORD GetDataType(const QString& name);
    QStringList GetKeyNames();
    QStringList GetValueNames();

    HKEY CurrentKey() const { return m_currentKey; }
    QString CurrentPath() const { return m_currentPath; }

private:
    // Where a key name given to OpenKey, CreateKey... leads: the key it starts from, the path
    // below that key, and the path below RootKey that CurrentPath shows once it is open.
    struct Target {
        HKEY base = 0;
        QString path;
        QString fullPath;
    };
    Target TargetOf(const QString& key) const;
    void ChangeKey(HKEY key, const QString& path);
    void PutData(const QString& name, DWORD type, const QByteArray& data);
    QByteArray GetData(const QString& name, DWORD* type);

    HKEY m_currentKey = 0;
    QString m_currentPath;
};
