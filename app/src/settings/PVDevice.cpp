#include "settings/PVDevice.h"

#include "log/DXLog.h"
#include "settings/PVGeneralRecord.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerStyleManager.h"
#include "settings/PVSettingsNumber.h"

#include <QStringList>
#include <algorithm>
#include <memory>

namespace {

const QString kButtonSetting = QStringLiteral("button_setting");
const QString kPointerSize = QStringLiteral("pointer_size");
const QString kPointerStyleId = QStringLiteral("pointer_style_id");
const QString kPresentDesktop = QStringLiteral("present_desktop");
const QString kPointerSpeed = QStringLiteral("pointer_speed");
const QString kBattery = QStringLiteral("battery");
const QString kFirmwareVersion = QStringLiteral("firmware_version");
const QStringList kChoiceKeys{kButtonSetting, kPointerSize, kPointerStyleId, kPresentDesktop, kPointerSpeed};

// How many choices a setting has: its values run from 0 to one less.
quint64 choiceCount(const QString& key)
{
    if (key == kButtonSetting) {
        return kPVButtonModeCount;
    }
    if (key == kPresentDesktop) {
        return PVPresentDesktopAutomatic + 1;
    }
    if (key == kPointerSize) {
        return 3;
    }
    return 5; // pointer speed
}

QString stringOrEmpty(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString("");
}

} // namespace

PVDevice::PVDevice(const QVariantMap& deviceDict)
    : PVDevice(deviceDict, PVPlistManager::sharedInstance(), PVPointerStyleManager::defaultManager())
{
}

PVDevice::PVDevice(const QVariantMap& deviceDict, PVPlistManager& store, PVPointerStyleManager& styles)
    : store_(store), styles_(styles), dirtyDeviceDict_(deviceDict)
{
    productID_ = stringOrEmpty(dirtyDeviceDict_.value(QStringLiteral("product_id")));
    serialID_ = stringOrEmpty(dirtyDeviceDict_.value(QStringLiteral("serial_id")));
    // A device that never reported its battery has none.
    battery_ = storedNumber(kBattery).value_or(0);
    const QVariant firmware = dirtyDeviceDict_.value(kFirmwareVersion);
    if (firmware.typeId() == QMetaType::QString) {
        firmwareVersion_ = firmware.toString();
    }
    resetButtonSettingPageByDeviceDict();
    resetPointerStylePageByDeviceDict();
}

std::unique_ptr<PVDevice> PVDevice::initWithDefaultValues()
{
    return std::make_unique<PVDevice>(defalutDeviceDict());
}

QVariantMap PVDevice::defalutDeviceDict()
{
    return QVariantMap{
        {kButtonSetting, quint64{PVButtonModeBlackout}},
        {kPointerSize, quint64{1}},
        {kPointerStyleId, quint64{1}},
        {kPresentDesktop, quint64{PVPresentDesktopAutomatic}},
        {kPointerSpeed, quint64{2}},
    };
}

std::optional<quint64> PVDevice::storedNumber(const QString& key) const
{
    const QVariant value = dirtyDeviceDict_.value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    const std::optional<quint64> number = PVSettingsUnsigned(value);
    if (!number.has_value()) {
        DXLogWarn("The setting \"%s\" of device \"%s\" holds no whole number of 0 or more", qPrintable(key),
                  qPrintable(serialID_));
    }
    return number;
}

std::optional<quint64> PVDevice::storedChoice(const QString& key) const
{
    const std::optional<quint64> value = PVSettingsUnsigned(dirtyDeviceDict_.value(key));
    return value.has_value() && *value < choiceCount(key) ? value : std::nullopt;
}

quint64 PVDevice::choiceValue(const QString& key) const
{
    // The value a new device starts with.
    return storedChoice(key).value_or(defalutDeviceDict().value(key).toULongLong());
}

quint64 PVDevice::storedStyleId() const
{
    return PVSettingsUnsigned(dirtyDeviceDict_.value(kPointerStyleId))
        .value_or(defalutDeviceDict().value(kPointerStyleId).toULongLong());
}

QStringList PVDevice::choicesReadAsDefaults() const
{
    QStringList read;
    for (const QString& key : PVGeneralRecord::kChoiceKeys) {
        const QVariant value = dirtyDeviceDict_.value(key);
        const std::optional<quint64> number = PVSettingsUnsigned(value);
        if (!value.isValid()) {
            read.append(QStringLiteral("\"%1\" (absent)").arg(key));
        } else if (!number.has_value()) {
            read.append(QStringLiteral("\"%1\" (no whole number of 0 or more)").arg(key));
        } else if (key != kPointerStyleId && !storedChoice(key).has_value()) {
            read.append(QStringLiteral("\"%1\" (%2, past its choices)").arg(key).arg(*number));
        }
    }
    return read;
}

quint64 PVDevice::styleId() const
{
    return pointerStyle_.has_value() ? pointerStyle_->_id() : 0;
}

void PVDevice::resetButtonSettingPageByDeviceDict()
{
    buttonSetting.set(choiceValue(kButtonSetting));
}

void PVDevice::resetPointerStylePageByDeviceDict()
{
    pointerDefaultsChosen_ = false;
    setPointerPage(choiceValue(kPointerSize), choiceValue(kPointerSpeed), choiceValue(kPresentDesktop),
                   storedStyleId());
}

void PVDevice::resetPointerStyleToDefault()
{
    // Edits like any other: dirtyDeviceDict keeps the stored values, which
    // Cancel goes back to.
    const QVariantMap defaults = defalutDeviceDict();
    setPointerPage(defaults.value(kPointerSize).toULongLong(), defaults.value(kPointerSpeed).toULongLong(),
                   defaults.value(kPresentDesktop).toULongLong(),
                   defaults.value(kPointerStyleId).toULongLong());
    // Asked for as the defaults of every pointer setting: they go over a
    // value the file took meanwhile, also where the record held them.
    pointerDefaultsChosen_ = true;
}

void PVDevice::rebaseOnStoredRecord(Differing differing)
{
    const QVariantList records = store_.queryDevices({serialID_});
    if (records.isEmpty()) {
        return;
    }
    const QVariantMap stored = records.first().toMap();
    const bool differs =
        differing == Differing::AnyKey
            ? stored != dirtyDeviceDict_
            : std::any_of(kChoiceKeys.begin(), kChoiceKeys.end(), [&](const QString& key) {
                  return stored.value(key) != dirtyDeviceDict_.value(key);
              });
    if (!differs) {
        return;
    }
    // Edited: what differs from the record as read, and the pointer page
    // when its defaults were chosen.
    const bool button = buttonSetting.value() != choiceValue(kButtonSetting);
    const bool size = pointerDefaultsChosen_ || pointerSize_ != choiceValue(kPointerSize);
    const bool speed = pointerDefaultsChosen_ || pointerSpeed.value() != choiceValue(kPointerSpeed);
    const bool desktop = pointerDefaultsChosen_ || presentDesktop_ != choiceValue(kPresentDesktop);
    const bool style = pointerDefaultsChosen_ || styleId() != storedStyleId();
    dirtyDeviceDict_ = stored;
    if (!button) {
        buttonSetting.set(choiceValue(kButtonSetting));
    }
    if (!size) {
        pointerSize_ = choiceValue(kPointerSize);
    }
    if (!speed) {
        pointerSpeed.set(choiceValue(kPointerSpeed));
    }
    if (!desktop) {
        presentDesktop_ = choiceValue(kPresentDesktop);
    }
    if (!style) {
        const PVPointerStyle* found = styles_.pointerStyleAtPKID(storedStyleId());
        pointerStyle_ = found != nullptr ? std::optional(*found) : std::nullopt;
    }
}

void PVDevice::setPointerPage(quint64 size, quint64 speed, quint64 presentDesktop, quint64 styleId)
{
    pointerSize_ = size;
    pointerSpeed.set(speed);
    presentDesktop_ = presentDesktop;
    const PVPointerStyle* style = styles_.pointerStyleAtPKID(styleId);
    pointerStyle_ = style != nullptr ? std::optional(*style) : std::nullopt;
}

bool PVDevice::isDirty() const
{
    return buttonSetting.value() != choiceValue(kButtonSetting) ||
           pointerSize_ != choiceValue(kPointerSize) || pointerSpeed.value() != choiceValue(kPointerSpeed) ||
           presentDesktop_ != choiceValue(kPresentDesktop) || styleId() != storedStyleId();
}

void PVDevice::syncronizedDeviceDictWithPropertiesAndUpdate()
{
    // What the store holds may be newer than what this device read: a
    // write of another section took a hand edit of the file in.
    rebaseOnStoredRecord(Differing::AnyKey);
    pointerDefaultsChosen_ = false;
    dirtyDeviceDict_.insert(kBattery, battery_);
    if (firmwareVersion_.has_value()) {
        dirtyDeviceDict_.insert(kFirmwareVersion, *firmwareVersion_);
    } else {
        // The store keeps the value it has for a key the statement lacks.
        dirtyDeviceDict_.remove(kFirmwareVersion);
    }
    dirtyDeviceDict_.insert(kButtonSetting, buttonSetting.value());
    dirtyDeviceDict_.insert(kPointerSize, pointerSize_);
    dirtyDeviceDict_.insert(kPointerSpeed, pointerSpeed.value());
    dirtyDeviceDict_.insert(kPresentDesktop, presentDesktop_);
    dirtyDeviceDict_.insert(kPointerStyleId, styleId());
    const QVariantList before = store_.queryDevices({serialID_});
    store_.insertOrUpdateDeviceSerialID(serialID_, dirtyDeviceDict_);
    // The store made the change on a file edited meanwhile: what the edit
    // chose is in effect from now on, as it will be at the next start. A
    // write that failed changed nothing stored, and the edits stay in
    // effect.
    if (store_.queryDevices({serialID_}) != before) {
        rebaseOnStoredRecord(Differing::Choices);
    }
}
