/*
 * Builds a control from its line; every sub-zone starts as a copy of the main zone, and the text
 * fills its bounds.
 */
#include "skin/skin_button.h"

namespace halcyrix {

TSkinButton::TSkinButton(const ControlLine& line)
    : Name(line.Name), MainZone(MakeMainZone(line)), SpinTextZone(MainZone), SpinUpZone(MainZone),
      SpinDownZone(MainZone), ThumbZone(MainZone), TrackZone(MainZone), TextRect(MainZone.Bounds)
{
}

} // namespace halcyrix
