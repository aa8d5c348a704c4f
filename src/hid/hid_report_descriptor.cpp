/*
 * Parses a HID report descriptor by reading its items one at a time, keeping the global state
 * (with a push/pop stack), the usages of the next main item and the collection depth. Each
 * application collection opened at depth zero gets a CollectionState; the Input, Output and
 * Feature items inside it add their bits to per-report-ID totals, which Run turns into byte
 * lengths once every item is read. Any truncated item, unbalanced collection or pop, or value
 * beyond the fixed limits fails the whole parse with nullopt.
 */
#include "hid/hid_report_descriptor.h"

#include <algorithm>
#include <deque>
#include <map>

namespace halcyrix {

namespace {

// The two type bits of a short item's prefix (bits 2 and 3).
enum class ItemType : std::uint8_t { Main = 0, Global = 1, Local = 2, Reserved = 3 };

// Tags of the short items the parser needs.
enum MainTag : std::uint8_t { kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC };
// Tags are the upper four bits of the prefix; only these globals change parser state.
enum GlobalTag : std::uint8_t { kUsagePage = 0x0, kReportSize = 0x7, kReportId = 0x8, kReportCount = 0x9, kPush = 0xA, kPop = 0xB };
enum LocalTag : std::uint8_t { kUsage = 0x0, kUsageMinimum = 0x1 };

// A long item is this prefix, a data-size byte, a tag byte, then that many data bytes.
constexpr std::uint8_t kLongItemPrefix = 0xFE;
// The Collection item data value that marks an application collection.
constexpr std::uint8_t kApplicationCollection = 0x01;
// Bits of the Input, Output and Feature item data.
constexpr std::uint32_t kConstantFlag = 0x01;
constexpr std::uint32_t kVariableFlag = 0x02;

// Bounds that no real device comes near; they keep arithmetic and memory
// bounded for hostile descriptors.
constexpr std::size_t kMaxStackDepth = 32;
// 32768 bits, that is 4096 bytes in one report.
constexpr std::uint64_t kMaxReportBits = 8 * 4096;
// A descriptor with more application collections than this fails rather than being cut short.
constexpr std::size_t kMaxCollections = 64;

// Global items persist across main items until changed or restored by Pop; a Push saves a copy of
// this whole struct.
struct GlobalState {
    std::uint16_t usagePage = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

struct Item {
    ItemType type;
    std::uint8_t tag;
    std::uint32_t data;
};

using ReportBits = std::map<std::uint8_t, std::uint64_t>;  // bits of each report, by ID

// One top-level collection while it is being read.
struct CollectionState {
    HidCapabilities caps;
    ReportBits inputBits, outputBits, featureBits;
};

class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> d) : d_(d) {}

    // Run reads the whole span once; a Parser is not meant to be run twice.
    std::optional<HidDescriptor> Run()
    {
        while (pos_ < d_.size()) {
            const auto item = NextItem();
            if (!item)
                return std::nullopt;
            if (item->type == ItemType::Reserved)
                continue;
            if (!Handle(*item))
                return std::nullopt;
        }
        // No application collection at all, or a collection left open at the end, is malformed.
        if (collections_.empty() || depth_ != 0)
            return std::nullopt;
        HidDescriptor result;
        result.NumberedReports = numbered_;
        for (CollectionState& c : collections_) {
            c.caps.InputReportLength = LengthOf(c.inputBits);
            c.caps.OutputReportLength = LengthOf(c.outputBits);
            c.caps.FeatureReportLength = LengthOf(c.featureBits);
            // The map is ordered by ID, so InputReportIds comes out ascending as HasInputReport's
            // binary search needs; without Report ID items every field went under ID 0, giving
            // {0}.
            for (const auto& [id, bits] : c.inputBits)
                c.caps.InputReportIds.push_back(id);
            result.Collections.push_back(std::move(c.caps));
        }
        return result;
    }

private:
    std::optional<Item> NextItem()
    {
        // Run's loop guarantees pos_ is inside the span here.
        const std::uint8_t prefix = d_[pos_++];
        if (prefix == kLongItemPrefix) {
            // Long items carry no information the parser uses: skip them.
            if (pos_ + 2 > d_.size())
                return std::nullopt;
            // The first byte after the prefix is the data size; the tag byte is skipped with it.
            const std::size_t size = d_[pos_];
            pos_ += 2;
            if (pos_ + size > d_.size())
                return std::nullopt;
            pos_ += size;
            return Item{ItemType::Reserved, 0, 0};
        }
        // The low two bits give the data size, with 3 meaning 4 bytes. Example: prefix 0x95 has
        // size 1, type (0x95 >> 2) & 3 = 1 (Global) and tag 0x95 >> 4 = 9, Report Count.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (pos_ + size > d_.size())
            return std::nullopt;
        std::uint32_t data = 0;
        // Item data is little-endian: the first byte is the lowest.
        for (std::size_t i = 0; i < size; ++i)
            data |= static_cast<std::uint32_t>(d_[pos_ + i]) << (8 * i);
        pos_ += size;
        return Item{static_cast<ItemType>((prefix >> 2) & 3), static_cast<std::uint8_t>(prefix >> 4), data};
    }

    bool Handle(const Item& item)
    {
        switch (item.type) {
        case ItemType::Main:
            return HandleMain(item);
        case ItemType::Global:
            return HandleGlobal(item);
        case ItemType::Local:
            // Usage and Usage Minimum both go on the list, but only the first usage recorded
            // before a main item is used.
            if (item.tag == kUsage || item.tag == kUsageMinimum)
                usages_.push_back(item.data);
            // Caps the list so a run of local items cannot grow memory without bound.
            if (usages_.size() > 1024)
                return false;
            return true;
        case ItemType::Reserved:
            break;
        }
        return true;
    }

    bool HandleGlobal(const Item& item)
    {
        switch (item.tag) {
        case kUsagePage:
            global_.usagePage = static_cast<std::uint16_t>(item.data);
            break;
        case kReportSize:
            global_.reportSize = item.data;
            break;
        case kReportCount:
            global_.reportCount = item.data;
            break;
        case kReportId:
            // ID 0 and values beyond one byte are rejected. Any Report ID sets numbered_ for the
            // whole descriptor, including collections that came before it.
            if (item.data == 0 || item.data > 255)
                return false;
            global_.reportId = static_cast<std::uint8_t>(item.data);
            numbered_ = true;
            break;
        case kPush:
            // Push beyond the depth limit, or Pop with nothing pushed, makes the descriptor
            // malformed.
            if (stack_.size() >= kMaxStackDepth)
                return false;
            stack_.push_back(global_);
            break;
        case kPop:
            if (stack_.empty())
                return false;
            global_ = stack_.back();
            stack_.pop_back();
            break;
        default:
            break;
        }
        return true;
    }

    bool HandleMain(const Item& item)
    {
        bool ok = true;
        switch (item.tag) {
        case kCollection:
            if (depth_ >= kMaxStackDepth)
                return false;
            // Only an outermost collection can start a CollectionState; nested collections only
            // count depth, so their fields go to the top-level one.
            if (depth_ == 0)
                ok = OpenTopLevel(item.data == kApplicationCollection);
            ++depth_;
            break;
        case kEndCollection:
            if (depth_ == 0)
                return false;
            // Closing the top level stops attributing fields: main items outside any application
            // collection are dropped.
            if (--depth_ == 0)
                current_ = nullptr;
            break;
        case kInput:
            if (current_ != nullptr)
                ok = AddField(current_->inputBits, &current_->caps.InputValues, item.data);
            break;
        case kOutput:
            if (current_ != nullptr)
                ok = AddField(current_->outputBits, &current_->caps.OutputValues, item.data);
            break;
        case kFeature:
            if (current_ != nullptr)
                ok = AddField(current_->featureBits, nullptr, item.data);
            break;
        default:
            break;
        }
        // Runs after every main item, Collection and End Collection included, so a collection's
        // usage is never reused by its first field.
        usages_.clear();  // local items apply to one main item only
        return ok;
    }

    // Fields outside an application collection belong to no device.
    bool OpenTopLevel(bool application)
    {
        // current_ stays nullptr here, so the fields of a non-application top-level collection are
        // dropped.
        if (!application)
            return true;
        if (collections_.size() >= kMaxCollections)
            return false;
        CollectionState& c = collections_.emplace_back();
        const std::uint32_t usage = usages_.empty() ? 0 : usages_.front();
        // A usage above 0xFFFF carries its own page in the upper 16 bits: 0xFF000001 gives page
        // 0xFF00 and usage 1; otherwise the current Usage Page applies.
        c.caps.UsagePage = usage > 0xFFFF ? static_cast<std::uint16_t>(usage >> 16) : global_.usagePage;
        c.caps.Usage = static_cast<std::uint16_t>(usage & 0xFFFF);
        current_ = &c;
        return true;
    }

    bool AddField(ReportBits& bits, std::vector<HidValueCapability>* values,
                  std::uint32_t flags)
    {
        // Computed in 64 bits, so two 32-bit values cannot overflow.
        const std::uint64_t fieldBits = std::uint64_t{global_.reportSize} * global_.reportCount;
        // operator[] creates a zero entry, so even a zero-bit field makes its report ID known to
        // the collection.
        std::uint64_t& total = bits[global_.reportId];
        total += fieldBits;
        // Both values are at most kMaxReportBits before an addition, so a total never comes near
        // overflowing 64 bits.
        if (fieldBits > kMaxReportBits || total > kMaxReportBits)
            return false;
        // Constants are padding; arrays and one-bit variables are buttons.
        const bool isValue = !(flags & kConstantFlag) && (flags & kVariableFlag) && global_.reportSize > 1;
        // Feature fields pass no list; past kMaxValueCapabilities further values are left out
        // without failing the parse.
        if (values != nullptr && isValue && values->size() < kMaxValueCapabilities && global_.reportCount > 0) {
            const std::uint32_t usage = usages_.empty() ? 0 : usages_.front();
            values->push_back({global_.reportId,
                               usage > 0xFFFF ? static_cast<std::uint16_t>(usage >> 16) : global_.usagePage,
                               static_cast<std::uint16_t>(usage & 0xFFFF), global_.reportSize, global_.reportCount});
        }
        return true;
    }

    static std::size_t LengthOf(const ReportBits& bits)
    {
        std::uint64_t longest = 0;
        for (const auto& [id, count] : bits)
            longest = std::max(longest, count);
        // The longest report of the kind, in whole bytes plus the ID byte: 12 bits give (12 + 7) /
        // 8 + 1 = 3 bytes; a known ID with zero bits gives 1.
        return bits.empty() ? 0 : static_cast<std::size_t>((longest + 7) / 8 + 1);
    }

    std::span<const std::uint8_t> d_;
    std::size_t pos_ = 0;
    GlobalState global_;
    std::vector<GlobalState> stack_;
    std::vector<std::uint32_t> usages_;
    std::size_t depth_ = 0;
    bool numbered_ = false;
    // A deque: the collection being filled is held by address.
    std::deque<CollectionState> collections_;
    // Points into collections_ while inside an application collection at the top level, nullptr
    // otherwise.
    CollectionState* current_ = nullptr;
};

} // namespace

bool HidCapabilities::HasInputReport(std::uint8_t reportId) const
{
    // Relies on InputReportIds being ascending, as Run builds it.
    return std::binary_search(InputReportIds.begin(), InputReportIds.end(), reportId);
}

std::optional<HidDescriptor> ParseReportDescriptor(std::span<const std::uint8_t> descriptor)
{
    return Parser(descriptor).Run();
}

} // namespace halcyrix
