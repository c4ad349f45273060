/*
 * Answers the settings window's model calls by forwarding them to the application's managers. The
 * default constructor takes the shared instances, and the other takes them explicitly. The
 * settings device is looked up through models_ on every call and never cached. The edits object is
 * owned here and built over the store and the style manager.
 */
#include "ui/window/PVMainViewModelAdapter.h"

#include "device/hidDevice.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVModelManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerStyleManager.h"

PVMainViewModelAdapter::PVMainViewModelAdapter()
    : PVMainViewModelAdapter(PVModelManager::sharedInstance(), PVGlobalObjectManager::sharedInstance(),
                             PVPointerStyleManager::defaultManager(), PVPlistManager::sharedInstance())
{
}

// edits_ is declared last, so the manager references are bound before it is built.
PVMainViewModelAdapter::PVMainViewModelAdapter(PVModelManager& models, PVGlobalObjectManager& globals,
                                               PVPointerStyleManager& styles, PVPlistManager& store)
    : models_(models), globals_(globals), styles_(styles), store_(store), edits_(store, styles)
{
}

bool PVMainViewModelAdapter::dongleInsert() const
{
    return globals_.dongleInsert();
}

bool PVMainViewModelAdapter::receiverAccessDenied() const
{
    // Access comes from the HID layer's free function, not from globals_.
    return hidDeviceAccessDenied();
}

void PVMainViewModelAdapter::resetPointerStylePageByDeviceDict()
{
    models_.settingDevice().resetPointerStylePageByDeviceDict();
}

void PVMainViewModelAdapter::resetButtonSettingPageByDeviceDict()
{
    models_.settingDevice().resetButtonSettingPageByDeviceDict();
}

quint64 PVMainViewModelAdapter::buttonSetting() const
{
    return models_.settingDevice().buttonSetting.value();
}

void PVMainViewModelAdapter::setButtonSetting(quint64 mode)
{
    models_.settingDevice().buttonSetting.set(mode);
}

bool PVMainViewModelAdapter::pairedState() const
{
    return globals_.pairedState();
}

quint64 PVMainViewModelAdapter::battery() const
{
    return models_.settingDevice().battery();
}

std::optional<QString> PVMainViewModelAdapter::firmwareVersion() const
{
    return models_.settingDevice().firmwareVersion();
}

void PVMainViewModelAdapter::syncronizedDeviceDictWithPropertiesAndUpdate()
{
    models_.settingDevice().syncronizedDeviceDictWithPropertiesAndUpdate();
}

PVDevice& PVMainViewModelAdapter::settingDevice()
{
    return models_.settingDevice();
}

PVPointerStyleManager& PVMainViewModelAdapter::pointerStyleManager()
{
    return styles_;
}

PVPlistManager& PVMainViewModelAdapter::plistManager()
{
    return store_;
}

// Every call returns the same object, so begin, keep and putBack all act on one shared state.
PVSettingsEdits& PVMainViewModelAdapter::settingsEdits()
{
    return edits_;
}
