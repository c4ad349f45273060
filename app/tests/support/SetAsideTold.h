#pragma once

// What a start that could not use the settings file as it stood must show:
// nothing when no choice was lost; else one notice that the file was set
// aside, naming exactly the lost choices and where the file, byte for byte
// as it was, is kept.

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVUnbreakableText.h"
#include "settings/PVSettingsLoss.h"
#include "support/StartedSettings.h"
#include "ui/alert/PVSettingsAlert.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <gtest/gtest.h>

inline void expectSetAsideTold(const StartedSettings& started, const SettingsFolder& folder,
                               const QByteArray& bytes, const QList<PVSettingsLoss>& lost)
{
    const QStringList aside = keptAside(folder);
    if (lost.isEmpty()) {
        EXPECT_TRUE(started.notices.isEmpty());
        EXPECT_TRUE(aside.isEmpty());
        return;
    }
    ASSERT_EQ(started.notices.size(), 1);
    const PVSettingsNotice& notice = started.notices.first();
    EXPECT_EQ(notice.kind, PVSettingsNotice::Kind::SetAside);
    EXPECT_EQ(notice.lost, lost);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(notice.path, aside.first());
    EXPECT_EQ(readBytes(aside.first()), bytes) << "the file as it was";
    const QString message = PVWithoutJoiners(PVSettingsAlertMessage(notice));
    for (const PVSettingsLoss loss : {PVSettingsLoss::ButtonSetting, PVSettingsLoss::PointerSize,
                                      PVSettingsLoss::PointerSpeed, PVSettingsLoss::PresentationScreen,
                                      PVSettingsLoss::PointerStyle, PVSettingsLoss::ImportedPointerImages}) {
        EXPECT_EQ(message.contains(PVLocalizedText(PVSettingsLossName(loss))), lost.contains(loss))
            << PVSettingsLossName(loss) << " in: " << message.toStdString();
    }
    EXPECT_TRUE(message.contains(QFileInfo(aside.first()).fileName())) << message.toStdString();
    EXPECT_FALSE(message.contains('%')) << message.toStdString();
}
