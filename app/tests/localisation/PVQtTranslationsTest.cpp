#include "localisation/PVQtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The file chooser (a pointer image's import) is Qt's: with the table in
// German, its buttons are German too.
TEST(QtTranslations, QtsOwnDialogsSpeakTheLanguageOfTheTable)
{
    EXPECT_FALSE(PVInstallQtTranslations(QStringLiteral("xx"))) << "Qt has no such language";
    ASSERT_TRUE(PVInstallQtTranslations(QStringLiteral("de")));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

} // namespace
