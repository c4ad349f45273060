#pragma once

// One settings record of the store as an object: the settings pages edit its
// properties, the runtime applies them at once, and the edits reach the file
// when they are stored. dirtyDeviceDict holds the record's values as last
// loaded or stored; the reset operations reload the properties from it.
// Main thread only.

#include "device/PVButtonMode.h"
#include "platform/PVObservable.h"
#include "settings/PVPointerStyle.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class PVPlistManager;
class PVPointerStyleManager;

enum PVPresentDesktop : quint64
{
    PVPresentDesktopPrimary = 0,
    PVPresentDesktopExtended = 1,
    PVPresentDesktopAutomatic = 2,
};

class PVDevice
{
  public:
    /// A device of `deviceDict`, stored into `store`, its style looked up in
    /// `styles` (the application's shared ones by default).
    explicit PVDevice(const QVariantMap& deviceDict);
    PVDevice(const QVariantMap& deviceDict, PVPlistManager& store, PVPointerStyleManager& styles);
    PVDevice(const PVDevice&) = delete;
    PVDevice& operator=(const PVDevice&) = delete;

    /// A device of the built-in defaults.
    static std::unique_ptr<PVDevice> initWithDefaultValues();
    /// The built-in defaults, a new dictionary on each call: button mode 0,
    /// size 1, style 1, present desktop 2, speed 2.
    static QVariantMap defalutDeviceDict();

    /// Stores the edited properties: into dirtyDeviceDict, then into the
    /// store's record of this serial id (appended when there is none). A
    /// stored record that changed since it was read (the file was edited by
    /// hand) is read first: only the properties edited since, and the
    /// pointer page's defaults once chosen, go over it.
    void syncronizedDeviceDictWithPropertiesAndUpdate();
    /// Drop the edits of the button page, or of the pointer page.
    void resetButtonSettingPageByDeviceDict();
    void resetPointerStylePageByDeviceDict();
    /// The pointer page's defaults (style, size, speed, present desktop)
    /// as edits of the properties; dirtyDeviceDict and the store keep the
    /// stored values until the edits are stored.
    void resetPointerStyleToDefault();
    /// True when an edited property differs from dirtyDeviceDict (battery
    /// and firmware are not compared).
    bool isDirty() const;
    /// The choices of dirtyDeviceDict that read as their defaults, each its
    /// key and why (absent, no whole number, past its choices), for the log.
    QStringList choicesReadAsDefaults() const;

    const QVariantMap& dirtyDeviceDict() const { return dirtyDeviceDict_; }
    const QString& productID() const { return productID_; }
    const QString& serialID() const { return serialID_; }

    /// The button mode as stored (a PVButtonMode when it names one; see
    /// buttonModeOf); every set notifies its observers.
    PVObservable<quint64> buttonSetting;
    /// The pointer speed level (0-4); every set notifies its observers.
    PVObservable<quint64> pointerSpeed;

    quint64 pointerSize() const { return pointerSize_; }
    void setPointerSize(quint64 value) { pointerSize_ = value; }
    const std::optional<PVPointerStyle>& pointerStyle() const { return pointerStyle_; }
    void setPointerStyle(std::optional<PVPointerStyle> style) { pointerStyle_ = std::move(style); }
    quint64 presentDesktop() const { return presentDesktop_; }
    void setPresentDesktop(quint64 value) { presentDesktop_ = value; }
    quint64 battery() const { return battery_; }
    void setBattery(quint64 value) { battery_ = value; }
    const std::optional<QString>& firmwareVersion() const { return firmwareVersion_; }
    void setFirmwareVersion(std::optional<QString> version) { firmwareVersion_ = std::move(version); }

  private:
    /// The whole number stored under `key` (see PVSettingsUnsigned); none
    /// when the key is absent, and none with a Warn line when it holds no
    /// such number.
    std::optional<quint64> storedNumber(const QString& key) const;
    /// The choice stored under `key` of a setting chosen from a fixed set
    /// (button mode, size, speed, present desktop); none when it holds none.
    std::optional<quint64> storedChoice(const QString& key) const;
    /// The value of such a setting. An absent key, or a value the program
    /// does not know, reads as the setting's default (see
    /// choicesReadAsDefaults), so that the window shows a choice and stores
    /// it.
    quint64 choiceValue(const QString& key) const;
    /// The "_id" of the chosen style as stored; the default style's when the
    /// key is absent or holds no whole number.
    quint64 storedStyleId() const;
    quint64 styleId() const;
    /// The pointer page's properties; the style is looked up by its "_id".
    void setPointerPage(quint64 size, quint64 speed, quint64 presentDesktop, quint64 styleId);
    /// Takes the store's record of this serial id as dirtyDeviceDict when
    /// it differs (in any key, or only in the choices), and from it every
    /// choice that was not edited since.
    enum class Differing
    {
        AnyKey,
        Choices,
    };
    void rebaseOnStoredRecord(Differing differing);

    PVPlistManager& store_;
    PVPointerStyleManager& styles_;
    QVariantMap dirtyDeviceDict_;
    QString productID_;
    QString serialID_;
    quint64 pointerSize_ = 0;
    std::optional<PVPointerStyle> pointerStyle_;
    quint64 presentDesktop_ = 0;
    quint64 battery_ = 0;
    std::optional<QString> firmwareVersion_;
    /// The pointer page's defaults were chosen since it was last stored or
    /// reset: its every choice is an edit, also where it equals the record.
    bool pointerDefaultsChosen_ = false;
};
