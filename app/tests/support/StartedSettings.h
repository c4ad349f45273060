#pragma once

// The settings as the program's start makes them: the store over the
// current document folder, its pointer styles and the model, with the
// notices the store gives collected; the settings of a user; the files the
// store kept aside; and the bytes of files as they stand.

#include "settings/PVModelManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerStyleManager.h"
#include "settings/PVPropertyList.h"
#include "support/SettingsFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

struct StartedSettings
{
    std::unique_ptr<PVPlistManager> store;
    std::unique_ptr<PVPointerStyleManager> styles;
    std::unique_ptr<PVModelManager> model;
    QList<PVSettingsNotice> notices;
};

inline std::unique_ptr<StartedSettings> startSettings()
{
    auto started = std::make_unique<StartedSettings>();
    started->store = std::make_unique<PVPlistManager>();
    started->store->setNoticeHandler(
        [raw = started.get()](const PVSettingsNotice& notice) { raw->notices.append(notice); });
    started->styles = std::make_unique<PVPointerStyleManager>(*started->store);
    started->model = std::make_unique<PVModelManager>(*started->store, *started->styles);
    return started;
}

/// The resource's settings, which a first start writes.
inline QVariantMap resourceRoot()
{
    return PVPropertyList::readFile(PVPlistManager::defaultResourcePath()).toMap();
}

/// The user's settings: the resource's with a General record of button
/// mode 3 and pointer size 0.
inline QVariantMap userRoot()
{
    QVariantMap root = resourceRoot();
    root.insert("Device_Status", QVariantList{QVariantMap{
                                     {"_id", 1}, {"serial_id", "General"}, {"button_setting", 3}, {"pointer_size", 0}}});
    return root;
}

/// Sets `value` under `key` of the `index`th record of `section`.
inline void setInRecord(QVariantMap& root, const QString& section, qsizetype index, const QString& key,
                        const QVariant& value)
{
    QVariantList records = root.value(section).toList();
    QVariantMap record = records[index].toMap();
    record.insert(key, value);
    records[index] = record;
    root.insert(section, records);
}

/// The files the store kept aside in the document folder.
inline QStringList keptAside(const SettingsFolder& folder)
{
    QStringList paths;
    for (const QString& name : QDir(folder.document())
                                   .entryList({"DeviceSetting-unreadable-*.plist"},
                                              QDir::AllEntries | QDir::System | QDir::Hidden)) {
        paths.append(folder.document() + "/" + name);
    }
    return paths;
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
