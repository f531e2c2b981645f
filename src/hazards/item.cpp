/*
 * Registers the pickup's kind, with its two names, and the item's single field with the platform's
 * registry.
 */
#include "hazards/item.h"

#include "platform/data/registry.h"

PLATFORM_REGISTER_ENUM(Varnholt::Item::ItemType, {{"Bomb", Varnholt::Item::ItemType::Bomb},
                                                  {"Charge", Varnholt::Item::ItemType::Charge}});

PLATFORM_REGISTER_COMPONENT(Varnholt::Item) {
    type.Field("itemType", &Varnholt::Item::itemType);
}
