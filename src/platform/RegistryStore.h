#pragma once

#include "CachedJsonFile.h"
#include "WriteResult.h"

#include <QString>

#include <memory>

enum class RegistryRoot
{
    CurrentUser,
    LocalMachine
};

// Registry string values (mRegistry). A read that fails for any reason gives
// the empty text; a write or delete that fails leaves the store as it was and
// says why.
class RegistryStore
{
public:
    virtual ~RegistryStore() = default;

    // The value's text up to its first NUL; "" when missing or not a plain string.
    virtual QString readText(RegistryRoot root, const QString& keyPath, const QString& valueName) const = 0;
    // Creates the keys along the path and stores a plain string, replacing any value of that name.
    virtual WriteResult writeText(RegistryRoot root, const QString& keyPath, const QString& valueName,
                                  const QString& text) = 0;
    // Deletes the value; the key stays, even when left empty. A missing value counts as deleted.
    virtual WriteResult deleteValue(RegistryRoot root, const QString& keyPath, const QString& valueName) = 0;
};

// The Linux stand-in: one JSON file per root (the current user's under the
// XDG config folder, the machine's under /etc/xdg). Keys nest as objects;
// key and value names match without regard to case, as in the registry; each
// value keeps its type, and only a plain string ("REG_SZ") reads as text.
class JsonRegistryStore final : public RegistryStore
{
public:
    JsonRegistryStore(QString currentUserFile, QString localMachineFile);
    // $XDG_CONFIG_HOME/Lakri/registry.json and /etc/xdg/Lakri/registry.json.
    static JsonRegistryStore forThisUser();

    QString readText(RegistryRoot root, const QString& keyPath, const QString& valueName) const override;
    WriteResult writeText(RegistryRoot root, const QString& keyPath, const QString& valueName,
                          const QString& text) override;
    WriteResult deleteValue(RegistryRoot root, const QString& keyPath, const QString& valueName) override;

    QString fileOf(RegistryRoot root) const { return file(root).path(); }

private:
    CachedJsonFile& file(RegistryRoot root) const
    {
        return root == RegistryRoot::CurrentUser ? *m_currentUser : *m_localMachine;
    }

    // Held apart so the store can be returned by value.
    std::unique_ptr<CachedJsonFile> m_currentUser;
    std::unique_ptr<CachedJsonFile> m_localMachine;
};
