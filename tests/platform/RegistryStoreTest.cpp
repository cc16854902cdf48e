/*
 * Tests JsonRegistryStore, which keeps registry-style keys in one JSON file per root. Each node
 * holds a "keys" object of child nodes and a "values" object of entries made of type and data. Key
 * paths are split on backslashes, and key and value names match in any case. Only REG_SZ string
 * data reads back; anything missing, of another type or damaged reads as empty. Deleting a value
 * keeps its key. A damaged file is kept beside under a .bad- name, and a write that cannot create
 * its folder reports the errno and leaves nothing behind.
 */
#include "platform/RegistryStore.h"
#include "platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A four-level key path shared by most cases; plant's recursion depends on it having four parts.
const QString kShell = QStringLiteral("Software\\Microsoft\\Layer\\Shell");

class RegistryStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    JsonRegistryStore registry{dir.filePath(QStringLiteral("user/registry.json")),
                               dir.filePath(QStringLiteral("machine/registry.json"))};
    // Puts a value of any type straight into the user's store file.
    void plant(const QString& type, const QJsonValue& data)
    {
        // Writing a throwaway value first makes sure the store file and the whole key chain exist
        // before they are edited by hand.
        registry.writeText(RegistryRoot::CurrentUser, kShell, QStringLiteral("Other"), QStringLiteral("x"));
        QJsonObject root = JsonFile::read(registry.fileOf(RegistryRoot::CurrentUser));
        QJsonObject key = root;
        QJsonObject* levels[4];
        Q_UNUSED(levels);
        // Walk Software\Microsoft\Layer\Shell and replace the values there.
        std::function<QJsonObject(QJsonObject, int)> rewrite = [&](QJsonObject node, int depth) {
            // Depth 4 is the Shell node, where PaswdV is replaced with the planted type and data.
            if (depth == 4) {
                QJsonObject values = node.value(QStringLiteral("values")).toObject();
                values.insert(QStringLiteral("PaswdV"),
                              QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("data"), data}});
                node.insert(QStringLiteral("values"), values);
                return node;
            }
            const QStringList names = kShell.split(QLatin1Char('\\'));
            QJsonObject keys = node.value(QStringLiteral("keys")).toObject();
            keys.insert(names[depth], rewrite(keys.value(names[depth]).toObject(), depth + 1));
            node.insert(QStringLiteral("keys"), keys);
            return node;
        };
        ASSERT_TRUE(JsonFile::write(registry.fileOf(RegistryRoot::CurrentUser), rewrite(root, 0)));
    }
    QString read(const QString& path = kShell, const QString& name = QStringLiteral("PaswdV"))
    {
        return registry.readText(RegistryRoot::CurrentUser, path, name);
    }
};

TEST_F(RegistryStoreTest, ReadsWhatWasWrittenWithKeyAndValueNamesInAnyCase)
{
    registry.writeText(RegistryRoot::CurrentUser, kShell, QStringLiteral("PaswdV"), QStringLiteral("rahasia"));
    EXPECT_EQ(read(), "rahasia");
    // Key path and value name are both matched without regard to case.
    EXPECT_EQ(read(QStringLiteral("software\\MICROSOFT\\layer\\shell"), QStringLiteral("paswdv")), "rahasia");
    // A write under another spelling replaces the one value.
    registry.writeText(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Microsoft\\Layer\\Shell"),
                       QStringLiteral("PASWDV"), QStringLiteral("baru"));
    EXPECT_EQ(read(), "baru");
    // The same path and name under LocalMachine is not found, because each root has its own file.
    EXPECT_EQ(registry.readText(RegistryRoot::LocalMachine, kShell, QStringLiteral("PaswdV")), "")
        << "the roots are separate stores";
}

TEST_F(RegistryStoreTest, MissingEmptyAndNonStringValuesAllReadEmpty)
{
    EXPECT_EQ(read(), "") << "no store file yet";
    registry.writeText(RegistryRoot::CurrentUser, kShell, QStringLiteral("PaswdV"), QString());
    EXPECT_EQ(read(), "");
    EXPECT_EQ(read(kShell, QStringLiteral("Missing")), "");
    EXPECT_EQ(read(QStringLiteral("Software\\Missing")), "");
    struct Case
    {
        const char* type;
        QJsonValue data;
    };
    // Each case overwrites the same PaswdV value, so every read sees only the type just planted.
    // REG_SZ with numeric data reads empty as well, so the stored data must itself be a string.
    for (const Case& c : {Case{"REG_EXPAND_SZ", QStringLiteral("%HOME%")}, Case{"REG_DWORD", 7},
                          Case{"REG_BINARY", QStringLiteral("AQID")}, Case{"REG_SZ", 12}}) {
        plant(QString::fromLatin1(c.type), c.data);
        EXPECT_EQ(read(), "") << c.type;
    }
    plant(QStringLiteral("REG_SZ"), QStringLiteral("sebelum") + QChar(u'\0') + QStringLiteral("sesudah"));
    // Text is cut at an embedded NUL, so only the part before it comes back.
    EXPECT_EQ(read(), "sebelum") << "text is cut at an embedded NUL";
}

TEST_F(RegistryStoreTest, WritingCreatesNestedKeysAndDeletingKeepsTheKey)
{
    const QString run = QStringLiteral("Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run");
    // A single write creates every missing level of this six-part path.
    registry.writeText(RegistryRoot::LocalMachine, run, QStringLiteral("Lakri"), QStringLiteral("/opt/lakri"));
    EXPECT_EQ(registry.readText(RegistryRoot::LocalMachine, run, QStringLiteral("Lakri")), "/opt/lakri");
    // Deleted under a lower-case name, yet it removes the value written as "Lakri".
    registry.deleteValue(RegistryRoot::LocalMachine, run, QStringLiteral("lakri"));
    EXPECT_EQ(registry.readText(RegistryRoot::LocalMachine, run, QStringLiteral("Lakri")), "");
    // The key survived the delete, so a new value can be written into it.
    registry.writeText(RegistryRoot::LocalMachine, run, QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_EQ(registry.readText(RegistryRoot::LocalMachine, run, QStringLiteral("Other")), "x");

    // Deleting what is not there changes nothing and creates nothing.
    const QString before = [&] {
        QFile f(registry.fileOf(RegistryRoot::LocalMachine));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }();
    registry.deleteValue(RegistryRoot::LocalMachine, run, QStringLiteral("Missing"));
    registry.deleteValue(RegistryRoot::LocalMachine, QStringLiteral("Software\\Nope"), QStringLiteral("Lakri"));
    QFile after(registry.fileOf(RegistryRoot::LocalMachine));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(after.readAll()), before);
    registry.deleteValue(RegistryRoot::CurrentUser, kShell, QStringLiteral("PaswdV"));
    // Nothing was written under CurrentUser in this test, so the delete must not create its file.
    EXPECT_FALSE(QFile::exists(registry.fileOf(RegistryRoot::CurrentUser)));
}

TEST_F(RegistryStoreTest, AnUnreadableStoreReadsEmptyAndAWriteWithoutRightsLeavesNoTrace)
{
    QDir().mkpath(dir.filePath(QStringLiteral("user")));
    QFile damaged(registry.fileOf(RegistryRoot::CurrentUser));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Cut-off JSON that cannot be parsed, standing in for a damaged store.
    damaged.write("{\"keys\": [half a store");
    damaged.close();
    EXPECT_EQ(read(), "");
    // The first write over it keeps the damaged store beside, for whoever can mend it.
    registry.writeText(RegistryRoot::CurrentUser, kShell, QStringLiteral("PaswdV"), QStringLiteral("x"));
    // Exactly one .bad- copy of the damaged store is left beside the new one.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("user"))).entryList({QStringLiteral("registry.json.bad-*")}).size(), 1);

    // A machine store whose folder cannot be made (its parent is a file) stands
    // for one without rights, which holds even when the tests run as root.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    JsonRegistryStore locked(dir.filePath(QStringLiteral("user/registry.json")),
                             dir.filePath(QStringLiteral("blocked/xdg/registry.json")));
    EXPECT_EQ(locked
                  .writeText(RegistryRoot::LocalMachine, QStringLiteral("Software\\Run"), QStringLiteral("Lakri"),
                             QStringLiteral("/opt/lakri"))
                  .error,
              ENOTDIR);
    EXPECT_EQ(locked.readText(RegistryRoot::LocalMachine, QStringLiteral("Software\\Run"), QStringLiteral("Lakri")),
              "");
    // The failed write must not leave even part of the folder chain behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("blocked/xdg"))));
}

} // namespace
