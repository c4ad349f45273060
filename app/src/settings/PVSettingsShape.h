#pragma once

// The shape of the settings the store keeps. A file the reader accepts may
// hold far more than a user can have: tens of thousands of records, each
// made into an object at every start, or values whose XML form the reader
// would refuse, so that the file could never be written back. The store
// brings what it reads into this shape, and keeps every write in it:
// - at most kMostDeviceRecords device records and kMostPointerStyles style
//   records, each a dictionary;
// - under every key the program reads, a number, date, boolean or a text of
//   at most kMostTextLength characters.
// The part of the settings the program reads (knownPart) then always fits
// the reader's bounds in the XML form (PVSettingsShape.cpp proves it at
// compile time), so dropping the keys the program does not read always
// makes a file that can be written and read back.

#include <QStringList>
#include <QVariantMap>

namespace PVSettingsShape {

/// The top-level keys the program reads ("Version" also names the version
/// under kLatestAppVersion).
inline const QString kVersion = QStringLiteral("Version");
inline const QString kDeviceStatus = QStringLiteral("Device_Status");
inline const QString kPointerStyle = QStringLiteral("Pointer_Style");
inline const QString kLatestAppVersion = QStringLiteral("LatestAppVersion");

/// The keys that name a record: its number (devices and styles), a
/// device's owner, a style's kind and image.
inline const QString kId = QStringLiteral("_id");
inline const QString kSerialId = QStringLiteral("serial_id");
inline const QString kTag = QStringLiteral("tag");
inline const QString kImageName = QStringLiteral("image_name");

/// The keys the program reads in a device record, a style record and
/// kLatestAppVersion.
inline const QStringList kDeviceKeys{kId,
                                     kSerialId,
                                     QStringLiteral("product_id"),
                                     QStringLiteral("battery"),
                                     QStringLiteral("firmware_version"),
                                     QStringLiteral("button_setting"),
                                     QStringLiteral("pointer_size"),
                                     QStringLiteral("pointer_speed"),
                                     QStringLiteral("present_desktop"),
                                     QStringLiteral("pointer_style_id")};
inline const QStringList kStyleKeys{kId, kTag, kImageName};
inline const QStringList kLatestKeys{kVersion, QStringLiteral("Updated")};

/// Device records: the general settings and one paired presenter are what
/// the program makes; the rest is room for records of other versions.
inline constexpr qsizetype kMostDeviceRecords = 16;
/// Style records: the built-in styles, six custom images and the import
/// tile, with room for stray images and the styles of other versions.
inline constexpr qsizetype kMostPointerStyles = 64;
/// Characters of a text under a key the program reads: every file name of
/// the document folder fits (255 bytes at most).
inline constexpr qsizetype kMostTextLength = 255;

/// The owner a device record names: its serial id; null when that is no
/// text (a number or data is no owner, whatever it reads as).
QString serialIdOf(const QVariantMap& record);

/// Whether `record` is the device record of the general settings, the one
/// the settings window edits.
bool isGeneral(const QVariantMap& record);

/// `root` in the shape above: record arrays keep their dictionaries, the
/// general record and the styles that must stay (the import tile, the style
/// the general record chooses) first, then the others in stored order, up to
/// their bound; a value of a known key that is no number, date, boolean or
/// short text is dropped. Each thing dropped is told in an Alert line, so
/// that a user reading the terminal learns of it. A root already in shape
/// comes back unchanged.
QVariantMap bounded(QVariantMap root);

/// The part of `root` the program reads: its known keys at every level,
/// without the keys (in "section/index/key" form) it leaves out in
/// `dropped`. Of a root in shape, this part fits the reader's bounds when
/// written.
QVariantMap knownPart(const QVariantMap& root, QStringList* dropped = nullptr);

} // namespace PVSettingsShape
