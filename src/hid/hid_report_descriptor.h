#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halcyrix {

// One non-button data field of a report, as a HID parser lists it.
struct HidValueCapability {
    std::uint8_t ReportId = 0;  // 0 when the device uses no report IDs
    std::uint16_t UsagePage = 0;
    std::uint16_t Usage = 0;
    std::uint32_t ReportSize = 0;   // bits per field
    std::uint32_t ReportCount = 0;
};

// What a report descriptor says about one top-level application collection,
// in the terms the receiver is recognised by: its usage, and the lengths of
// its longest reports in bytes including the report ID byte (which is counted
// even when the device uses no report IDs). A HID interface with several
// top-level collections (a mouse and a vendor collection, say) is several
// devices in these terms.
struct HidCapabilities {
    std::uint16_t UsagePage = 0;
    std::uint16_t Usage = 0;
    std::size_t InputReportLength = 0;
    std::size_t OutputReportLength = 0;
    std::size_t FeatureReportLength = 0;
    std::vector<HidValueCapability> InputValues;
    std::vector<HidValueCapability> OutputValues;
    // The IDs of the collection's input reports, ascending; {0} without IDs.
    std::vector<std::uint8_t> InputReportIds;

    // Whether an input report with this ID belongs to the collection.
    bool HasInputReport(std::uint8_t reportId) const;
};

// The top-level application collections of a descriptor, in order.
struct HidDescriptor {
    std::vector<HidCapabilities> Collections;
    // Whether the reports start with a report ID byte.
    bool NumberedReports = false;
};

inline constexpr std::size_t kMaxValueCapabilities = 512;

// Parses a report descriptor; nullopt when it is malformed (a truncated item,
// unbalanced collections or push/pop, absurd sizes) or has no application
// collection. Never reads outside `descriptor`.
std::optional<HidDescriptor> ParseReportDescriptor(std::span<const std::uint8_t> descriptor);

} // namespace halcyrix
