#pragma once

// Points the document folder at a fresh temporary folder for one test.
// Without that folder nothing runs: the program would read, set aside and
// write the user's own settings.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
#include <stdexcept>

class SettingsFolder
{
  public:
    SettingsFolder() : saved_(qgetenv("XDG_DATA_HOME")), hadValue_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        if (!home_.isValid()) {
            throw std::runtime_error("no temporary folder for the settings");
        }
        qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    }
    ~SettingsFolder()
    {
        if (hadValue_) {
            qputenv("XDG_DATA_HOME", saved_);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    QString home() const { return home_.path(); }
    /// The document folder the application uses under this home.
    QString document() const { return home_.path() + "/Pelvaro"; }
    QString settingsFile() const { return document() + "/DeviceSetting.plist"; }

  private:
    QTemporaryDir home_;
    QByteArray saved_;
    bool hadValue_;
};
