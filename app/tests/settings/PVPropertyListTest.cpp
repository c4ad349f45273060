#include "settings/PVPropertyList.h"
#include "settings/PVPropertyListBounds.h"
#include "support/DamagedPropertyLists.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(PropertyList, EveryTypeRoundTripsThroughXml)
{
    const QDateTime date(QDate(2026, 12, 10), QTime(18, 30, 15), Qt::UTC);
    const QVariantMap root{
        {"Version", 1},
        {"count", qlonglong{9'000'000'000}},
        {"negative", -5},
        {"real", 0.25},
        {"flag", true},
        {"data", QByteArray("\x00\x01\xff", 3)},
        {"Updated", date},
        {"text", QString::fromUtf8("Zeiger <&> \"ä\" 指针\ttab")},
        {"list", QVariantList{QVariantMap{{"_id", 1}}, QVariantList{}, QString()}},
        {"empty", QVariantMap{}},
    };
    const QByteArray xml = PVPropertyList::toXml(root);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_TRUE(xml.startsWith("<?xml"));
    const QVariantMap back = PVPropertyList::parse(xml).toMap();
    EXPECT_EQ(back, root);
    EXPECT_EQ(back.value("Updated").toDateTime(), date);
}

TEST(PropertyList, ValuesXmlCannotCarryAreRefused)
{
    const QVariant cases[] = {
        QVariantMap{{"s", QString("a\x01")}},
        QVariantMap{{QString("key\x1f"), 1}},
        QVariantList{QString(QChar(0xFFFF))},
        QVariantMap{{"nan", std::nan("")}},
        QVariantMap{{"huge", qulonglong{0xFFFFFFFFFFFFFFFFull}}},
        QVariantMap{{"object", QVariant::fromValue(QSize(1, 2))}},
    };
    for (const QVariant& value : cases) {
        EXPECT_FALSE(PVPropertyList::canHold(value));
        EXPECT_TRUE(PVPropertyList::toXml(value).isEmpty());
    }
    EXPECT_TRUE(PVPropertyList::canHold(QVariantMap{{"ok", QString("line\r\nbreak\ttab")}}));
}

TEST(PropertyList, MalformedInputGivesNoValue)
{
    const QByteArray cases[] = {
        "", "not a plist", "<plist><dict><key>a</key>", "bplist00\x01\x02", QByteArray(64, '\xff'),
    };
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(PVPropertyList::parse(bytes).toMap().contains("a"));
    }
}

TEST(PropertyList, WritesAtomicallyAndReportsFailure)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/file.plist";
    ASSERT_TRUE(PVPropertyList::writeFile(path, QVariantMap{{"a", 1}}));
    EXPECT_EQ(PVPropertyList::readFile(path).toMap().value("a").toInt(), 1);
    QString error;
    EXPECT_FALSE(
        PVPropertyList::writeFile(folder.path() + "/missing/file.plist", QVariantMap{{"a", 1}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(PVPropertyList::writeFile(path, QVariantMap{{"a", QString("\x02")}}, &error));
    EXPECT_EQ(PVPropertyList::readFile(path).toMap().value("a").toInt(), 1);
}

TEST(PropertyList, NestingIsBoundedInBothForms)
{
    using PVPropertyListBounds::kMaxDepth;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool read;
    };
    const Case cases[] = {
        {"XML at the bound", nestedArraysXml(kMaxDepth), true},
        {"XML one deeper", nestedArraysXml(kMaxDepth + 1), false},
        {"XML 100,000 deep", nestedArraysXml(100'000), false},
        {"binary at the bound", nestedArraysBinary(kMaxDepth), true},
        {"binary one deeper", nestedArraysBinary(kMaxDepth + 1), false},
        {"binary 100,000 deep", nestedArraysBinary(100'000), false},
    };
    for (const Case& c : cases) {
        QElapsedTimer clock;
        clock.start();
        const QVariant value = PVPropertyList::parse(c.bytes);
        EXPECT_EQ(value.isValid(), c.read) << c.name;
        // Refused on sight, not after the parser's quadratic walk.
        EXPECT_LT(clock.elapsed(), 5000) << c.name;
        if (c.read) {
            int depth = 0;
            for (QVariant inner = value; inner.typeId() == QMetaType::QVariantList; ++depth) {
                const QVariantList list = inner.toList();
                inner = list.isEmpty() ? QVariant() : list.first();
            }
            EXPECT_EQ(depth, kMaxDepth) << c.name;
        }
    }
}

TEST(PropertyList, BinaryFormsThatMultiplyOrLoopAreRefused)
{
    // 20 levels of shared elements: a million values from a tiny file.
    EXPECT_TRUE(PVPropertyList::parse(doublingArraysBinary(10)).isValid());
    EXPECT_FALSE(PVPropertyList::parse(doublingArraysBinary(20)).isValid());

    BinaryPlist loop;
    loop.array({0});
    EXPECT_FALSE(PVPropertyList::parse(loop.bytes(0)).isValid()) << "an array holding itself";

    // References and offsets that point outside the file.
    BinaryPlist outside;
    outside.array({7});
    EXPECT_FALSE(PVPropertyList::parse(outside.bytes(0)).isValid());
    QByteArray truncated = nestedArraysBinary(3);
    truncated[truncated.size() - 1] = '\x7f'; // the offset table past the end
    EXPECT_FALSE(PVPropertyList::parse(truncated).isValid());
}

TEST(PropertyList, StringsAreReadWithTheirLength)
{
    // The binary form carries a NUL inside a UTF-16 string as any other
    // character.
    BinaryPlist plist;
    const uint32_t key = plist.string("name");
    const uint32_t text = plist.utf16String(std::u16string(u"a\0b", 3));
    const QVariantMap root = PVPropertyList::parse(plist.bytes(plist.dict({{key, text}}))).toMap();
    EXPECT_EQ(root.value("name").toString(), QString::fromUtf8("a\0b", 3));
    EXPECT_FALSE(PVPropertyList::canHold(root)) << "such a string cannot go back into XML";

    // XML forbids the character: the document is no property list.
    EXPECT_FALSE(PVPropertyList::parse(nulInsideStringXml()).isValid());
    QByteArray clean = nulInsideStringXml();
    clean.remove(clean.indexOf('\0'), 1);
    EXPECT_EQ(PVPropertyList::parse(clean).toMap().value("LatestAppVersion").toMap().value("Version"), "1.0");
}

TEST(PropertyList, BinaryKeysWithANulAreRefusedWhereverTheyStand)
{
    // The parser keeps a NUL inside a UTF-16 key, and libplist aborts when
    // such a key is read: the file is refused before it is parsed.
    struct Case
    {
        const char* name;
        std::u16string key;
        bool read;
    };
    const Case cases[] = {
        {"a UTF-16 key", u"Versión", true},
        {"a NUL inside", std::u16string(u"Ver\0sion", 8), false},
        {"only a NUL", std::u16string(1, u'\0'), false},
        {"a NUL at the end", std::u16string(u"Version\0", 8), false},
        {"a long key, its length after the marker", std::u16string(20, u'k') + u'\0', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool nested : {false, true}) {
            BinaryPlist plist;
            const uint32_t key = plist.utf16String(c.key);
            const uint32_t value = plist.string("1");
            uint32_t top = plist.dict({{key, value}});
            if (nested) {
                const uint32_t outerKey = plist.string("LatestAppVersion");
                top = plist.array({plist.dict({{outerKey, top}})});
            }
            const QVariant parsed = PVPropertyList::parse(plist.bytes(top));
            EXPECT_EQ(parsed.isValid(), c.read) << (nested ? "nested" : "at the top");
            if (c.read && !nested) {
                EXPECT_EQ(parsed.toMap().value(QString::fromStdU16String(c.key)), "1");
            }
        }
    }
    EXPECT_EQ(PVPropertyList::parse(nulInsideKeyBinary()), QVariant());
}

TEST(PropertyList, XmlCommentsAndDeclarationsDoNotHideNesting)
{
    const QByteArray head = "<?xml version=\"1.0\"?><!DOCTYPE plist PUBLIC \"-//x//y//EN\" \"z.dtd\">"
                            "<plist version=\"1.0\"><!-- </array></array> -->";
    QByteArray deep = head;
    for (int i = 0; i < PVPropertyListBounds::kMaxDepth + 1; ++i) {
        deep += "<array><!-- </array> -->";
    }
    EXPECT_FALSE(PVPropertyList::parse(deep).isValid());
    const QByteArray withCdata =
        head + "<array><string><![CDATA[</array></array><x>]]></string></array></plist>";
    EXPECT_EQ(PVPropertyList::parse(withCdata).toList().value(0).toString(), "</array></array><x>");
    EXPECT_FALSE(PVPropertyList::parse(head + "<array><!-- never closed").isValid());
    EXPECT_FALSE(PVPropertyList::parse(head + "</array><array><array></array>").isValid());
}

TEST(PropertyList, OnlyRegularFilesWithinTheSizeBoundAreRead)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath("fifo.plist");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = folder.filePath("folder.plist");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString regular = folder.filePath("regular.plist");
    ASSERT_TRUE(PVPropertyList::writeFile(regular, QVariantMap{{"a", 1}}));
    const QString link = folder.filePath("link.plist");
    ASSERT_TRUE(QFile::link(regular, link));
    const QString large = folder.filePath("large.plist");
    {
        // A valid document padded past the bound with white space.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray xml = PVPropertyList::toXml(QVariantMap{{"a", 1}});
        xml.append(QByteArray(static_cast<qsizetype>(PVPropertyListBounds::kMaxFileBytes), ' '));
        file.write(xml);
    }

    // A FIFO nobody writes to would block a reader that opened it.
    for (const QString& path : {fifo, directory, QStringLiteral("/dev/zero"), large}) {
        EXPECT_FALSE(PVPropertyList::readFile(path).isValid()) << qPrintable(path);
    }
    EXPECT_EQ(PVPropertyList::readFile(link).toMap().value("a").toInt(), 1);
}

} // namespace
