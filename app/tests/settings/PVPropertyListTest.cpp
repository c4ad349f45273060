/*
 * Exercises the property-list layer. PVPropertyList converts QVariant trees to and from XML and
 * binary property lists, and reads and writes files. PVPropertyListBounds judges raw bytes against
 * depth, size, copy and reference bounds before any parser runs. PVReadAtMost reads a file
 * descriptor up to a bound. Hostile inputs come from helpers such as BinaryPlist, nestedArraysXml
 * and referencesXml, which build documents byte by byte. Timings taken with QElapsedTimer require
 * that an input refused by the bounds is refused quickly, while one within them must come back
 * whole.
 */
#include "settings/PVPropertyList.h"
#include "settings/PVPropertyListBounds.h"
#include "settings/PVRegularFile.h"
#include "support/DamagedPropertyLists.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every kind of value must survive toXml followed by parse. This includes a count past 32 bits
// (9,000,000,000), a negative number, data holding a NUL and a 0xff byte, XML-special and
// non-ASCII characters, and empty containers nested in a list.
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
    // Each case holds one value that cannot be carried: a control character in a string or in a
    // key, the noncharacter U+FFFF, a NaN, an unsigned integer above the signed 64-bit range, or a
    // QSize, which has no property-list form.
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
    // CR, LF and tab are the control characters XML allows, so this map passes.
    EXPECT_TRUE(PVPropertyList::canHold(QVariantMap{{"ok", QString("line\r\nbreak\ttab")}}));
}

TEST(PropertyList, MalformedInputGivesNoValue)
{
    // The inputs are an empty input, plain text, truncated XML, a binary header with no body, and
    // 64 bytes of 0xff. Looking only for key "a" accepts any empty or invalid result.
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
    PVFileError error;
    EXPECT_FALSE(
        PVPropertyList::writeFile(folder.path() + "/missing/file.plist", QVariantMap{{"a", 1}}, &error));
    EXPECT_EQ(error.cause, PVFileError::Cause::System);
    EXPECT_EQ(error.systemError, ENOENT);
    EXPECT_FALSE(error.text.isEmpty());
    // A string holding 0x02 is refused before the file is touched, so the earlier value 1 is still
    // read.
    EXPECT_FALSE(PVPropertyList::writeFile(path, QVariantMap{{"a", QString("\x02")}}, &error));
    EXPECT_EQ(error.cause, PVFileError::Cause::NoPropertyListForm);
    EXPECT_EQ(PVPropertyList::readFile(path).toMap().value("a").toInt(), 1);

    // Nothing the reader would refuse is written: past the size, or text of
    // more references than the reader decodes.
    const QVariant refused[] = {QVariantMap{{"a", QByteArray(7 << 20, 'd')}},
                                QVariantMap{{"a", QString(1 << 20, QLatin1Char('&'))}}};
    for (const QVariant& value : refused) {
        error = {};
        EXPECT_FALSE(PVPropertyList::writeFile(path, value, &error));
        EXPECT_EQ(error.cause, PVFileError::Cause::PastReadBounds);
        EXPECT_FALSE(error.text.isEmpty());
        EXPECT_EQ(PVPropertyList::readFile(path).toMap().value("a").toInt(), 1);
    }
    // Only file.plist remains, so no temporary file outlives the failed writes.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"file.plist"})
        << "no new file left behind";
}

TEST(PropertyList, WritingReplacesASymbolicLinkAndKeepsTheFilesPermissions)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("target.plist");
    ASSERT_TRUE(PVPropertyList::writeFile(target, QVariantMap{{"a", 1}}));
    // A new file is read-write for its owner and readable by group and others (octal 0644).
    // Masking with 0x7777 keeps only Qt's permission bits.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup |
                  QFile::ReadOther);
    const QString link = folder.filePath("link.plist");
    ASSERT_TRUE(QFile::link(target, link));
    // Writing through the link replaces the link itself with a regular file instead of writing
    // into its target.
    ASSERT_TRUE(PVPropertyList::writeFile(link, QVariantMap{{"a", 2}}));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(PVPropertyList::readFile(link).toMap().value("a").toInt(), 2);
    EXPECT_EQ(PVPropertyList::readFile(target).toMap().value("a").toInt(), 1) << "the target is left alone";

    // Once narrowed to owner read-write, the file keeps those permissions when rewritten instead
    // of returning to the defaults.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(PVPropertyList::writeFile(target, QVariantMap{{"a", 3}}));
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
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
    // Exactly kMaxDepth levels are read in either form, while one level more, or 100,000, is
    // refused.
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
            // The loop follows the first element of each list downward, counting one level per
            // list, so three nested arrays give a depth of 3.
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
    // Object 0 is an array whose one element is object 0.
    loop.array({0});
    EXPECT_FALSE(PVPropertyList::parse(loop.bytes(0)).isValid()) << "an array holding itself";

    // References and offsets that point outside the file.
    BinaryPlist outside;
    // The array refers to object 7, which a file of one object does not hold.
    outside.array({7});
    EXPECT_FALSE(PVPropertyList::parse(outside.bytes(0)).isValid());
    QByteArray truncated = nestedArraysBinary(3);
    truncated[truncated.size() - 1] = '\x7f'; // the offset table past the end
    EXPECT_FALSE(PVPropertyList::parse(truncated).isValid());
}

// The parser copies a binary object for every reference to it: a file of a
// megabyte that names one string a thousand times asks for a gigabyte. The
// copies are budgeted on the bytes, before the parser runs.
TEST(PropertyList, BinaryCopiesOfSharedObjectsAreBudgeted)
{
    constexpr qsizetype kMiB = 1 << 20;
    const auto asciiString = [](qsizetype bytes) {
        return [bytes](BinaryPlist& plist) { return plist.string(QByteArray(bytes, 's')); };
    };
    const auto dataObject = [](qsizetype bytes) {
        return [bytes](BinaryPlist& plist) { return plist.data(QByteArray(bytes, '\x7f')); };
    };
    const auto utf16String = [](size_t units) {
        return [units](BinaryPlist& plist) { return plist.utf16String(std::u16string(units, u'\u00e4')); };
    };
    // A key of 64 Ki units, named by every entry of one dictionary.
    const auto sharedKey = [](size_t entries) {
        BinaryPlist plist;
        const uint32_t key = plist.utf16String(std::u16string(64 * 1024, u'k'));
        const uint32_t value = plist.boolean(true);
        return plist.bytes(
            plist.dict(std::vector<std::pair<uint32_t, uint32_t>>(entries, std::make_pair(key, value))));
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool read;
    };
    // The budget lies between 7 and 9 MiB of copies: a 1 MiB string or 1 MiB of data named 7 times
    // passes, and named 9 times is refused. kMiB/2 UTF-16 units are 1 MiB at two bytes each. The
    // 64 Ki-unit key is 128 KiB, so 60 entries copy 7.5 MiB and pass.
    const Case cases[] = {
        {"a 1 MiB string named 1,000 times", sharedObjectArrayBinary(asciiString(kMiB), 1'000), false},
        {"a 1 MiB string named 9 times", sharedObjectArrayBinary(asciiString(kMiB), 9), false},
        {"a 1 MiB string named 7 times", sharedObjectArrayBinary(asciiString(kMiB), 7), true},
        {"1 MiB of data named 9 times", sharedObjectArrayBinary(dataObject(kMiB), 9), false},
        {"1 MiB of data named 7 times", sharedObjectArrayBinary(dataObject(kMiB), 7), true},
        {"a UTF-16 string of 1 MiB named 9 times", sharedObjectArrayBinary(utf16String(kMiB / 2), 9), false},
        {"a UTF-16 string of 1 MiB named 7 times", sharedObjectArrayBinary(utf16String(kMiB / 2), 7), true},
        {"a key of 64 Ki units named 200,000 times", sharedKey(200'000), false},
        {"a key of 64 Ki units named 60 times", sharedKey(60), true},
        {"a 6 MiB string named 400,000 times", sharedObjectArrayBinary(asciiString(6 * kMiB), 400'000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const std::string_view view(c.bytes.constData(), static_cast<size_t>(c.bytes.size()));
        // ASSERT ends the test on a wrong verdict, so parse is never handed a file that asks for
        // gigabytes.
        ASSERT_EQ(PVPropertyListBounds::binaryWithinBounds(view), c.read);
        // Judged on sight: a key is looked at once, not once per entry.
        EXPECT_LT(clock.elapsed(), 5000);
        const QVariant value = PVPropertyList::parse(c.bytes);
        EXPECT_EQ(value.isValid(), c.read);
    }
}

// The binary parser builds its arrays without an index: reading them item by
// item from the front would take time in the square of their length.
TEST(PropertyList, ALongBinaryArrayIsReadInOnePass)
{
    constexpr size_t kItems = 200'000;
    BinaryPlist plist;
    const uint32_t yes = plist.boolean(true);
    // One boolean is named by all 200,000 items, so the file stays small and only the array's
    // length is tested.
    const QByteArray bytes = plist.bytes(plist.array(std::vector<uint32_t>(kItems, yes)));
    QElapsedTimer clock;
    clock.start();
    const QVariantList list = PVPropertyList::parse(bytes).toList();
    // Some tenths of a second; item by item it took over half a minute.
    EXPECT_LT(clock.elapsed(), 20'000);
    ASSERT_EQ(list.size(), static_cast<qsizetype>(kItems));
    EXPECT_EQ(list.front(), true);
    EXPECT_EQ(list.back(), true);
}

// The XML parser moves the rest of a text forward for each character
// reference it decodes: references before a long text cost as much as that
// text each.
TEST(PropertyList, XmlCharacterReferencesAreBoundedByWhatDecodingThemMoves)
{
    constexpr qsizetype kMiB = 1 << 20;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool read;
    };
    // referencesXml(before, count, after) writes `before` letters 'a', `count` references "&amp;"
    // and `after` letters 'z', as "aa&&&z" from referencesXml(2, 3, 1) shows. At five bytes per
    // reference, (8 MiB - 100) / 5 fills nearly 8 MiB. Twenty references before 7 MiB move about
    // 140 MiB and pass, forty move about 280 MiB and are refused, and references after the long
    // text move little.
    Case cases[] = {
        {"8 MiB of references", referencesXml(0, (8 * kMiB - 100) / 5, 0), false},
        {"100,000 references in one string", referencesXml(0, 100'000, 0), false},
        {"40 references before 7 MiB", referencesXml(0, 40, 7 * kMiB), false},
        {"20 references before 7 MiB", referencesXml(0, 20, 7 * kMiB), true},
        {"1,000 references after 7 MiB", referencesXml(7 * kMiB, 1'000, 0), true},
        {"a handful of references", referencesXml(10, 5, 10), true},
        {"20,000 strings of one reference", QByteArray(), true},
    };
    QByteArray many = "<plist version=\"1.0\"><array>";
    for (int i = 0; i < 20'000; ++i) {
        many += "<string>a&amp;b</string>";
    }
    // These are twenty thousand references, but each moves only its own short string, so the total
    // stays small and the file is read.
    cases[std::size(cases) - 1].bytes = many + "</array></plist>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view view(c.bytes.constData(), static_cast<size_t>(c.bytes.size()));
        // Every case fits the size bound, so any refusal comes from the reference budget alone.
        ASSERT_LE(c.bytes.size(), static_cast<qsizetype>(PVPropertyListBounds::kMaxFileBytes));
        // Only a file within the bound reaches the parser, which would hold
        // the test for minutes on the first two.
        ASSERT_EQ(PVPropertyListBounds::xmlWithinBounds(view), c.read);
        const QVariant value = PVPropertyList::parse(c.bytes);
        EXPECT_EQ(value.isValid(), c.read);
    }
    EXPECT_EQ(PVPropertyList::parse(referencesXml(2, 3, 1)).toString(), "aa&&&z");
    // Numeric and named references are both decoded: &#x41; to "A" and &lt; to "<".
    EXPECT_EQ(PVPropertyList::parse("<plist version=\"1.0\"><string>&#x41;&lt;</string></plist>").toString(),
              "A<");
}

TEST(PropertyList, StringsAreReadWithTheirLength)
{
    // The binary form carries a NUL inside a UTF-16 string as any other
    // character.
    BinaryPlist plist;
    const uint32_t key = plist.string("name");
    // The explicit length of 3 keeps the NUL instead of ending the string there.
    const uint32_t text = plist.utf16String(std::u16string(u"a\0b", 3));
    const QVariantMap root = PVPropertyList::parse(plist.bytes(plist.dict({{key, text}}))).toMap();
    EXPECT_EQ(root.value("name").toString(), QString::fromUtf8("a\0b", 3));
    EXPECT_FALSE(PVPropertyList::canHold(root)) << "such a string cannot go back into XML";

    // XML forbids the character: the document is no property list.
    EXPECT_FALSE(PVPropertyList::parse(nulInsideStringXml()).isValid());
    QByteArray clean = nulInsideStringXml();
    // Dropping the one NUL byte leaves a valid document, so the NUL alone caused the refusal.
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
    // "Versión" holds a non-ASCII character, so it is stored as UTF-16 like the others, and only
    // the keys holding a NUL are refused. The last key is 21 units, too many to count in the
    // marker byte, so its length is stored after the marker.
    const Case cases[] = {
        {"a UTF-16 key", u"Versión", true},
        {"a NUL inside", std::u16string(u"Ver\0sion", 8), false},
        {"only a NUL", std::u16string(1, u'\0'), false},
        {"a NUL at the end", std::u16string(u"Version\0", 8), false},
        {"a long key, its length after the marker", std::u16string(20, u'k') + u'\0', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each key is tried both in the top dictionary and in a dictionary inside an array, so a
        // check of only the top object would not pass.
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
            // Only at the top is the parsed map the dictionary that holds the key.
            if (c.read && !nested) {
                EXPECT_EQ(parsed.toMap().value(QString::fromStdU16String(c.key)), "1");
            }
        }
    }
    EXPECT_EQ(PVPropertyList::parse(nulInsideKeyBinary()), QVariant());
}

TEST(PropertyList, XmlCommentsAndDeclarationsDoNotHideNesting)
{
    // A DOCTYPE and a comment holding close tags come before the first array, so a scanner that
    // took them for markup would count the depth wrongly.
    const QByteArray head = "<?xml version=\"1.0\"?><!DOCTYPE plist PUBLIC \"-//x//y//EN\" \"z.dtd\">"
                            "<plist version=\"1.0\"><!-- </array></array> -->";
    QByteArray deep = head;
    for (int i = 0; i < PVPropertyListBounds::kMaxDepth + 1; ++i) {
        // Every level carries a comment with a close tag, so counting tags inside comments would
        // cancel each level and let kMaxDepth + 1 through.
        deep += "<array><!-- </array> -->";
    }
    EXPECT_FALSE(PVPropertyList::parse(deep).isValid());
    const QByteArray withCdata =
        head + "<array><string><![CDATA[</array></array><x>]]></string></array></plist>";
    // CDATA content is text: the close tags inside it end no array and come back as written.
    EXPECT_EQ(PVPropertyList::parse(withCdata).toList().value(0).toString(), "</array></array><x>");
    EXPECT_FALSE(PVPropertyList::parse(head + "<array><!-- never closed").isValid());
    // A close tag before any open tag is refused.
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
    // readFile follows a symbolic link to a regular file, whereas writeFile replaces the link.
    EXPECT_EQ(PVPropertyList::readFile(link).toMap().value("a").toInt(), 1);
}

// A file is read into a buffer of its measured size and one byte more, and
// on, up to the bound, when it holds more than was measured (it grew
// meanwhile): all it holds, or the bound's worth, whatever the size said.
TEST(RegularFile, ReadsWhatThereIsUpToTheBoundWhateverItsSizeSaid)
{
    // expected is the size measured beforehand, held is the number of bytes actually in the pipe,
    // and most is the bound.
    const struct
    {
        const char* name;
        qint64 expected;
        qsizetype held;
        qsizetype most;
    } rows[] = {
        {"as measured", 10, 10, 100},
        {"grown from nothing", 0, 5000, 100'000},
        {"grown past the bound", 1, 100, 50},
        {"as much as the bound", 20, 50, 50},
        {"shrunk", 100, 10, 1000},
        {"nothing", 0, 0, 10},
    };
    // For example, "grown past the bound" is measured at 1, holds 100 and is bound at 50, so it
    // reads the first 50 bytes. "shrunk" is measured at 100 and holds 10, so it reads those 10.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // Letters cycle from a to z, so a result cut in the wrong place or shifted differs from
        // held.left(most).
        QByteArray held(row.held, '\0');
        for (qsizetype i = 0; i < held.size(); ++i) {
            held[i] = static_cast<char>('a' + i % 26);
        }
        ASSERT_EQ(::write(ends[1], held.constData(), static_cast<size_t>(held.size())), held.size());
        ::close(ends[1]);
        EXPECT_EQ(PVReadAtMost(ends[0], row.expected, row.most), held.left(row.most));
        ::close(ends[0]);
    }
}

} // namespace
