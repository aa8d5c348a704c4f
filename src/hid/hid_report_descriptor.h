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

// What a device's report descriptor says about it, in the terms the receiver
// is recognised by: the usage of its first top-level application collection
// and report lengths in bytes that include the report ID byte (which is
// counted even when the device uses no report IDs).
struct HidCapabilities {
    std::uint16_t UsagePage = 0;
    std::uint16_t Usage = 0;
    std::size_t InputReportLength = 0;
    std::size_t OutputReportLength = 0;
    std::size_t FeatureReportLength = 0;
    std::vector<HidValueCapability> InputValues;
    std::vector<HidValueCapability> OutputValues;
};

inline constexpr std::size_t kMaxValueCapabilities = 512;

// Parses a report descriptor; nullopt when it is malformed (a truncated item,
// unbalanced collections or push/pop, absurd sizes) or has no application
// collection. Never reads outside `descriptor`.
std::optional<HidCapabilities> ParseReportDescriptor(std::span<const std::uint8_t> descriptor);

} // namespace halcyrix
