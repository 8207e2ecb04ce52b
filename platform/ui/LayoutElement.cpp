/*
 * Registers the size wishes under their field names; LayoutGroup reads the ignore flag and the
 * minimum and preferred sizes when it measures and places children.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/data/Registry.h"

namespace eng {

REGISTER_COMPONENT(LayoutElement)
    .field("ignoreLayout", &LayoutElement::ignoreLayout)
    .field("minWidth", &LayoutElement::minWidth)
    .field("minHeight", &LayoutElement::minHeight)
    .field("preferredWidth", &LayoutElement::preferredWidth)
    .field("preferredHeight", &LayoutElement::preferredHeight)
    .field("flexibleWidth", &LayoutElement::flexibleWidth)
    .field("flexibleHeight", &LayoutElement::flexibleHeight);

}  // namespace eng
