#pragma once

// What the settings window changes in the store and the document folder
// while it is open, beyond the settings device's own edits (which the device
// keeps apart from its stored record until they are stored): the pointer
// style records, the images an import writes and the images of deleted
// styles. From begin on, either keep or putBack ends the edit:
// - keep: the changes stand; the images of deleted styles are removed now,
//   not at the deletion, so that a put back needs to write no image anew;
// - putBack: the styles imported since begin go and the deleted ones come
//   back in the stored records (other changes of them, a hand edit of the
//   file, stay), the images written since are removed and the images of
//   deleted styles stay.
// Without an edit begun, a deleted style's image is removed at once and a
// written image stays. Main thread only.

#include <QString>
#include <QStringList>
#include <QVariant>

class PVPlistManager;
class PVPointerStyleManager;

class PVSettingsEdits
{
  public:
    PVSettingsEdits(PVPlistManager& store, PVPointerStyleManager& styles);
    PVSettingsEdits(const PVSettingsEdits&) = delete;
    PVSettingsEdits& operator=(const PVSettingsEdits&) = delete;

    /// Starts an edit from what is stored now; one still open is kept
    /// first.
    void begin();
    bool isOpen() const { return open_; }

    /// An image file written into the document folder at `path`.
    void imageWritten(const QString& path);
    /// The image file at `path` of a style whose record was removed.
    void removeImageWhenKept(const QString& path);

    void keep();
    void putBack();

  private:
    /// `stored`, the style records as stored now, without this edit's
    /// imports and with the records of begin that are gone back.
    QVariantList withoutTheEdit(const QVariantList& stored) const;
    /// Removes the file at `path` unless a stored style record names it.
    void removeUnlessNamed(const QString& path) const;

    PVPlistManager& store_;
    PVPointerStyleManager& styles_;
    bool open_ = false;
    /// The style records as stored at begin, as the store holds them.
    QVariant storedStyles_;
    QStringList written_;
    QStringList removedWhenKept_;
};
