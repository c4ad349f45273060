#include "settings/PVPropertyListBounds.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace PVPropertyListBounds {

namespace {

bool isContainerTag(std::string_view name)
{
    return name == "array" || name == "dict";
}

// Characters XML 1.0 does not allow anywhere in a document.
bool hasForbiddenControl(std::string_view text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') {
            return true;
        }
    }
    return false;
}

std::string_view tagName(std::string_view tag)
{
    const size_t end = tag.find_first_of(" \t\r\n/");
    return end == std::string_view::npos ? tag : tag.substr(0, end);
}

// The decoding cost of the character references of a document: a reference
// costs the bytes from it to the end of its element (the next closing tag),
// which the parser moves forward when it decodes the reference. Summed as
// references * end - their positions when the element ends, so that the
// count itself stays linear.
class ReferenceCost
{
  public:
    /// Notes the references in the text [from, to).
    void text(std::string_view document, size_t from, size_t to)
    {
        const std::string_view part = document.substr(from, to - from);
        for (size_t at = part.find('&'); at != std::string_view::npos; at = part.find('&', at + 1)) {
            ++pending_;
            positions_ += from + at;
        }
    }

    /// An element ends at `at`; false once the references cost too much.
    bool closeAt(size_t at)
    {
        total_ += pending_ * at - positions_;
        pending_ = 0;
        positions_ = 0;
        return total_ <= kMaxReferenceBytes;
    }

  private:
    // At most kMaxFileBytes references at positions below kMaxFileBytes:
    // the products stay far inside 64 bits.
    uint64_t pending_ = 0;
    uint64_t positions_ = 0;
    uint64_t total_ = 0;
};

} // namespace

bool xmlWithinBounds(std::string_view text)
{
    if (text.size() > kMaxFileBytes || hasForbiddenControl(text)) {
        return false;
    }
    // Sections the parser skips as a whole, with the text that ends them;
    // "<!" alone is a declaration that ends at the next ">".
    struct Skipped
    {
        std::string_view open;
        std::string_view close;
    };
    static constexpr Skipped kSkipped[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    int depth = 0;
    size_t values = 0;
    size_t at = 0;
    ReferenceCost references;
    for (;;) {
        const size_t open = text.find('<', at);
        references.text(text, at, std::min(open, text.size()));
        if (open == std::string_view::npos) {
            break;
        }
        at = open;
        const std::string_view rest = text.substr(at);
        const Skipped* skipped = nullptr;
        for (const Skipped& section : kSkipped) {
            if (rest.starts_with(section.open)) {
                skipped = &section;
                break;
            }
        }
        if (skipped != nullptr) {
            const size_t end = text.find(skipped->close, at + skipped->open.size());
            if (end == std::string_view::npos) {
                return false;
            }
            at = end + skipped->close.size();
            continue;
        }
        const size_t end = text.find('>', at + 1);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view tag = text.substr(at + 1, end - at - 1);
        const size_t tagStart = at;
        at = end + 1;
        if (tag.starts_with('/')) {
            if (!references.closeAt(tagStart)) {
                return false;
            }
            if (isContainerTag(tagName(tag.substr(1))) && --depth < 0) {
                return false;
            }
            continue;
        }
        const std::string_view name = tagName(tag);
        if (name != "plist" && ++values > kMaxValues) {
            return false;
        }
        if (!tag.ends_with('/') && isContainerTag(name) && ++depth > kMaxDepth) {
            return false;
        }
    }
    return references.closeAt(text.size());
}

namespace {

// The binary form: objects, then a table of their offsets, then a 32-byte
// trailer giving the table's layout and the top object.
class BinaryWalk
{
  public:
    explicit BinaryWalk(std::string_view bytes) : bytes_(bytes) {}

    bool run()
    {
        constexpr size_t kHeader = 8;
        constexpr size_t kTrailer = 32;
        if (bytes_.size() < kHeader + kTrailer) {
            return false;
        }
        const size_t trailer = bytes_.size() - kTrailer;
        offsetSize_ = byteAt(trailer + 6);
        refSize_ = byteAt(trailer + 7);
        uint64_t count = 0;
        uint64_t top = 0;
        uint64_t table = 0;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 ||
            !number(trailer + 8, 8, count) || !number(trailer + 16, 8, top) ||
            !number(trailer + 24, 8, table)) {
            return false;
        }
        if (count == 0 || top >= count || table < kHeader || table > trailer ||
            count > (trailer - table) / offsetSize_) {
            return false;
        }
        objectCount_ = count;
        table_ = static_cast<size_t>(table);
        return walkFrom(top);
    }

  private:
    unsigned byteAt(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }

    /// The big-endian number of `size` bytes at `at`, when they lie before
    /// `limit` (the whole file by default).
    bool number(size_t at, size_t size, uint64_t& value, size_t limit = SIZE_MAX) const
    {
        limit = std::min(limit, bytes_.size());
        if (at > limit || size > limit - at) {
            return false;
        }
        value = 0;
        for (size_t i = 0; i < size; ++i) {
            value = (value << 8) | byteAt(at + i);
        }
        return true;
    }

    /// The object's offset: inside the object area, before the table.
    bool offsetOf(uint64_t index, size_t& offset) const
    {
        uint64_t value = 0;
        if (!number(table_ + static_cast<size_t>(index) * offsetSize_, offsetSize_, value) || value < 8 ||
            value >= table_) {
            return false;
        }
        offset = static_cast<size_t>(value);
        return true;
    }

    bool walkFrom(uint64_t top)
    {
        // Depth-first with a stack of its own: the file decides how deep.
        std::vector<std::pair<uint64_t, int>> pending{{top, 0}};
        size_t values = 0;
        while (!pending.empty()) {
            const auto [index, outerDepth] = pending.back();
            pending.pop_back();
            if (++values > kMaxValues) {
                return false;
            }
            size_t offset = 0;
            if (!offsetOf(index, offset)) {
                return false;
            }
            const unsigned marker = byteAt(offset);
            const unsigned type = marker >> 4;
            const bool list = type == 0xA || type == 0xB || type == 0xC;
            if (!list && type != 0xD) {
                if (!copyWithinBudget(offset, type)) {
                    return false;
                }
                continue;
            }
            const int depth = outerDepth + 1;
            if (depth > kMaxDepth) {
                return false;
            }
            uint64_t entries = 0;
            size_t refs = 0;
            if (!countAt(offset, entries, refs)) {
                return false;
            }
            // A dictionary lists its keys, then its values.
            const uint64_t references = entries * (list ? 1 : 2);
            if (entries > table_ || references > (table_ - std::min(refs, table_)) / refSize_ ||
                values + pending.size() + references > kMaxValues) {
                return false;
            }
            for (uint64_t i = 0; i < references; ++i) {
                uint64_t child = 0;
                if (!number(refs + static_cast<size_t>(i) * refSize_, refSize_, child, table_) ||
                    child >= objectCount_) {
                    return false;
                }
                if (!list && i < entries && !keyWithoutNul(child)) {
                    return false;
                }
                pending.emplace_back(child, depth);
            }
        }
        return true;
    }

    /// The element count of the object at `offset` (its marker's low four
    /// bits, or the integer object after it when they are all set) and where
    /// its contents begin.
    bool countAt(size_t offset, uint64_t& count, size_t& contents) const
    {
        count = byteAt(offset) & 0xF;
        contents = offset + 1;
        if (count != 0xF) {
            return true;
        }
        // An integer object of 1, 2, 4 or 8 bytes.
        const unsigned sizeMarker = contents < table_ ? byteAt(contents) : 0;
        if ((sizeMarker >> 4) != 0x1 || (sizeMarker & 0xF) > 3) {
            return false;
        }
        const size_t size = size_t{1} << (sizeMarker & 0xF);
        if (!number(contents + 1, size, count, table_)) {
            return false;
        }
        contents += 1 + size;
        return true;
    }

    /// Adds the bytes the parser copies for one reference to the string,
    /// data or key object at `offset` (of marker type `type`) to what the
    /// walk has copied; false past kMaxCopiedBytes or when the object runs
    /// past the object area.
    bool copyWithinBudget(size_t offset, unsigned type)
    {
        size_t unitBytes = 0;
        switch (type) {
        case 0x4: // data
        case 0x5: // ASCII string
            unitBytes = 1;
            break;
        case 0x6: // UTF-16 string
            unitBytes = 2;
            break;
        default: // numbers, dates, booleans: a few bytes each, counted as values
            return true;
        }
        uint64_t units = 0;
        size_t contents = 0;
        if (!countAt(offset, units, contents) || contents > table_ || units > (table_ - contents) / unitBytes) {
            return false;
        }
        const uint64_t bytes = units * unitBytes;
        if (bytes > kMaxCopiedBytes - copied_) {
            return false;
        }
        copied_ += bytes;
        return true;
    }

    /// False for a dictionary key in UTF-16 that holds a NUL character: the
    /// parser keeps it, and libplist then hands every key out as a C string,
    /// asserting (and so aborting the program) that its length is the
    /// string's. An ASCII key is cut at a NUL by the parser itself. A key
    /// object is looked at once, however many dictionaries name it.
    bool keyWithoutNul(uint64_t index)
    {
        if (keysChecked_.empty()) {
            keysChecked_.resize(static_cast<size_t>(objectCount_));
        }
        if (keysChecked_[static_cast<size_t>(index)]) {
            return true;
        }
        keysChecked_[static_cast<size_t>(index)] = true;
        size_t offset = 0;
        if (!offsetOf(index, offset)) {
            return false;
        }
        if ((byteAt(offset) >> 4) != 0x6) {
            return true;
        }
        uint64_t units = 0;
        size_t text = 0;
        if (!countAt(offset, units, text) || text > table_ || units > (table_ - text) / 2) {
            return false;
        }
        for (uint64_t i = 0; i < units; ++i) {
            const size_t at = text + static_cast<size_t>(i) * 2;
            if (byteAt(at) == 0 && byteAt(at + 1) == 0) {
                return false;
            }
        }
        return true;
    }

    std::string_view bytes_;
    size_t offsetSize_ = 0;
    size_t refSize_ = 0;
    uint64_t objectCount_ = 0;
    size_t table_ = 0;
    /// Bytes of strings, data and keys copied so far, each reference anew.
    uint64_t copied_ = 0;
    /// Key objects already found free of NUL characters, by index.
    std::vector<bool> keysChecked_;
};

} // namespace

bool binaryWithinBounds(std::string_view bytes)
{
    return BinaryWalk(bytes).run();
}

} // namespace PVPropertyListBounds
